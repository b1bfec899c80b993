// An instant of the back end (RFC 3339) as a person reads it in the local time zone:
// "2026年12月17日 14:05"; text that is not an instant is shown as it is.
export function instantText(instant: string): string {
  const time = new Date(instant);
  if (Number.isNaN(time.getTime())) {
    return instant;
  }
  const minutes = String(time.getMinutes()).padStart(2, '0');
  return `${time.getFullYear()}年${time.getMonth() + 1}月${time.getDate()}日 ${time.getHours()}:${minutes}`;
}

// What a pass the person started did, in a few words.
export function syncedText(received: number, conflicts: number): string {
  if (received === 0) {
    return '已同步 ✓';
  }
  const copies = conflicts > 0 ? `，${conflicts} 份冲突副本` : '';
  return `已同步 ✓ 收到 ${received} 处更改${copies}`;
}
