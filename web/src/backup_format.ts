import type { BackupKind, ImportCounts } from './types';

const two = (value: number) => String(value).padStart(2, '0');

// The moment as "YYYY-MM-DD HH:MM" on the user's own clock; the back end writes it in UTC, which
// few people read at a glance. Seconds are dropped, not rounded, so a backup never shows a minute
// later than the one it was made in. Text that is not a time is shown as it came.
export function formatBackupTime(createdAt: string): string {
  const time = new Date(createdAt);
  if (Number.isNaN(time.getTime())) {
    return createdAt;
  }
  const day = `${time.getFullYear()}-${two(time.getMonth() + 1)}-${two(time.getDate())}`;
  return `${day} ${two(time.getHours())}:${two(time.getMinutes())}`;
}

const SIZE_UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

// Below ten of a unit one decimal place still tells sizes apart; above it, it is noise.
const shown = (value: number) => (value < 10 ? Math.round(value * 10) / 10 : Math.round(value));

// The size in steps of 1024, as the file manager's "KB" and "MB" usually are. The unit moves up
// once the rounded figure would reach 1024, so no size is ever shown as "1024 KB".
export function formatSize(bytes: number): string {
  let value = bytes;
  let unit = 0;
  while (unit < SIZE_UNITS.length - 1 && shown(value) >= 1024) {
    value /= 1024;
    unit += 1;
  }
  return `${shown(value)} ${SIZE_UNITS[unit]}`;
}

const KIND_LABELS: Record<BackupKind, string> = {
  auto: '自动',
  manual: '手动',
  before_restore: '恢复前',
};

// A kind this page does not know yet is shown by its own name rather than hidden.
export const kindLabel = (kind: BackupKind): string => KIND_LABELS[kind] ?? kind;

export const entriesLabel = (entries: number | null): string =>
  entries === null ? '无法读取' : `${entries} 篇`;

export const importSummary = ({ added, updated, unchanged }: ImportCounts): string =>
  `已导入：新增 ${added}，更新 ${updated}，未变 ${unchanged} ✓`;
