import { weekdayOf } from '../calendar';

const WEEKDAYS = ['一', '二', '三', '四', '五', '六', '日'];

// A day as it is written on paper: "2024年3月1日 星期五".
export function paperDate(date: string): string {
  const [year, month, day] = [date.slice(0, 4), date.slice(5, 7), date.slice(8, 10)].map(Number);
  return `${year}年${month}月${day}日 星期${WEEKDAYS[weekdayOf(date)]}`;
}
