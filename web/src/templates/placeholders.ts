const WEEKDAYS = ['星期日', '星期一', '星期二', '星期三', '星期四', '星期五', '星期六'];

// A template's text with its placeholders filled in for the moment `now`: {日期} as
// "2027年1月4日", {星期} as "星期一", {时间} as "08:05". Any other braces stay as typed.
export function fillPlaceholders(text: string, now: Date): string {
  const pad = (value: number) => String(value).padStart(2, '0');
  const values: Record<string, string> = {
    日期: `${now.getFullYear()}年${now.getMonth() + 1}月${now.getDate()}日`,
    星期: WEEKDAYS[now.getDay()],
    时间: `${pad(now.getHours())}:${pad(now.getMinutes())}`,
  };
  return text.replace(/\{(日期|星期|时间)\}/g, (_, name: string) => values[name]);
}
