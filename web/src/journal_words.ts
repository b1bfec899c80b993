// What the sheet for importing another journal says about it, in words.
import type { JournalFormat, JournalImported, JournalPreview, SkippedItem } from './types';

// The order the format choice lists them in.
export const JOURNAL_FORMATS: readonly JournalFormat[] = ['dayone', 'jrnl', 'rednotebook', 'daylio', 'markdown'];

const FORMAT_NAMES: Record<JournalFormat, string> = {
  dayone: 'Day One 导出',
  jrnl: 'jrnl 导出',
  rednotebook: 'RedNotebook 日记文件夹',
  daylio: 'Daylio 导出',
  markdown: 'Markdown 或文本文件',
};

// A format this page does not know yet is shown by its own name rather than hidden.
export const formatName = (format: JournalFormat): string => FORMAT_NAMES[format] ?? format;

// Whether the format is the one the files showed or the one the person chose to read them as.
export const formatLine = (format: JournalFormat, chosen: boolean): string =>
  chosen ? `按 ${formatName(format)} 读取` : `识别为 ${formatName(format)}`;

// "2024-03-01" as "2024年3月1日"; text of another shape is shown as it came.
export function dateWords(date: string): string {
  const parts = /^(\d{4,})-(\d{2})-(\d{2})$/.exec(date);
  if (!parts) {
    return date;
  }
  return `${Number(parts[1])}年${Number(parts[2])}月${Number(parts[3])}日`;
}

// How many entries, and the days they span; "从 X 到 X" would read oddly for a single day.
export function entriesLine({ entries, first_date, last_date }: JournalPreview): string {
  if (entries === 0) {
    return '没有可导入的日记';
  }
  if (first_date === null || last_date === null) {
    return `共 ${entries} 篇日记`;
  }
  if (first_date === last_date) {
    return entries === 1
      ? `共 1 篇日记，写于 ${dateWords(first_date)}`
      : `共 ${entries} 篇日记，都写于 ${dateWords(first_date)}`;
  }
  return `共 ${entries} 篇日记，从 ${dateWords(first_date)} 到 ${dateWords(last_date)}`;
}

export const photosLine = (photos: number): string => (photos > 0 ? `含 ${photos} 张图片` : '不含图片');

// A long list is cut, so that a journal of thousands of odd corners still opens at once.
export const SKIPPED_SHOWN = 50;

export function skippedShown(skipped: readonly SkippedItem[]): { shown: SkippedItem[]; more: number } {
  return { shown: skipped.slice(0, SKIPPED_SHOWN), more: Math.max(0, skipped.length - SKIPPED_SHOWN) };
}

export const skippedLine = ({ what, why }: SkippedItem): string => `${what}：${why}`;

export const moreLine = (more: number): string => `还有 ${more} 项`;

export const importedLine = ({ added, updated, unchanged, photos }: JournalImported): string =>
  `已导入：新增 ${added} 篇，更新 ${updated} 篇，未变 ${unchanged} 篇，图片 ${photos} 张`;
