// The words and ranges of the PDF book's dialog.
import type { BookRequest, Paper } from './book_request';

export type RangeChoice = 'this-year' | 'last-year' | 'all' | 'custom';

export const RANGE_CHOICES: { value: RangeChoice; label: string }[] = [
  { value: 'this-year', label: '今年' },
  { value: 'last-year', label: '去年' },
  { value: 'all', label: '全部' },
  { value: 'custom', label: '自定义' },
];

export const PAPERS: { value: Paper; label: string }[] = [
  { value: 'A4', label: 'A4' },
  { value: 'A5', label: 'A5' },
  { value: 'Letter', label: 'Letter' },
];

// The days a choice spans, from today's year; a custom range as the person gave it.
export function rangeOf(
  choice: RangeChoice,
  today: string,
  custom: { from: string; to: string },
): Pick<BookRequest, 'from' | 'to'> {
  const year = Number(today.slice(0, 4));
  const whole = (of: number) => ({ from: `${of}-01-01`, to: `${of}-12-31` });
  switch (choice) {
    case 'this-year':
      return whole(year);
    case 'last-year':
      return whole(year - 1);
    case 'all':
      return {};
    case 'custom':
      return { from: custom.from || undefined, to: custom.to || undefined };
  }
}

export const madeLine = (made: { pages: number; entries: number }) =>
  `已导出 ${made.entries} 篇日记，共 ${made.pages} 页`;

export const progressLine = (done: number, total: number) =>
  total > 0 ? `正在排版… ${Math.floor((done * 100) / total)}%` : '正在排版…';
