// What a book holds and how it is printed, as the window's off-screen view is asked for it: its
// address is the page's own, with the request after "#book?".
import { tagPills } from '../entry_form';
import type { DiaryEntry } from '../types';

export type Paper = 'A4' | 'A5' | 'Letter';

export interface BookRequest {
  // Days as "YYYY-MM-DD", both included; either left out for no bound.
  from?: string;
  to?: string;
  // Only the entries with this tag, when given.
  tag?: string;
  paper: Paper;
}

// Paper in millimetres, portrait.
export const PAPER_SIZES: Record<Paper, { width: number; height: number }> = {
  A4: { width: 210, height: 297 },
  A5: { width: 148, height: 210 },
  Letter: { width: 215.9, height: 279.4 },
};

const DAY = /^\d{4}-\d{2}-\d{2}$/;

export function bookHash(request: BookRequest): string {
  const query = new URLSearchParams();
  for (const key of ['from', 'to', 'tag', 'paper'] as const) {
    const value = request[key];
    if (value) {
      query.set(key, value);
    }
  }
  return `#book?${query.toString()}`;
}

// The request a hash names, or null when it names none.
export function bookRequestOf(hash: string): BookRequest | null {
  if (!hash.startsWith('#book?') && hash !== '#book') {
    return null;
  }
  const query = new URLSearchParams(hash.slice('#book?'.length));
  const paper = query.get('paper') ?? 'A4';
  if (!(paper in PAPER_SIZES)) {
    return null;
  }
  const request: BookRequest = { paper: paper as Paper };
  for (const key of ['from', 'to'] as const) {
    const value = query.get(key);
    if (value !== null) {
      if (!DAY.test(value)) {
        return null;
      }
      request[key] = value;
    }
  }
  const tag = query.get('tag');
  if (tag) {
    request.tag = tag;
  }
  return request;
}

// The entries the book holds, in the order they were lived: by day, then as they were written.
export function bookEntries(entries: DiaryEntry[], request: BookRequest): DiaryEntry[] {
  return entries
    .filter(
      (entry) =>
        (!request.from || entry.date >= request.from) &&
        (!request.to || entry.date <= request.to) &&
        (!request.tag || tagPills(entry.tags).includes(request.tag)),
    )
    .sort((a, b) =>
      a.date !== b.date ? (a.date < b.date ? -1 : 1) : a.created_at < b.created_at ? -1 : a.created_at > b.created_at ? 1 : 0,
    );
}

export interface BookMonth {
  // "YYYY-MM".
  month: string;
  entries: DiaryEntry[];
}

export function bookMonths(entries: DiaryEntry[]): BookMonth[] {
  const months: BookMonth[] = [];
  for (const entry of entries) {
    const month = entry.date.slice(0, 7);
    const last = months[months.length - 1];
    if (last?.month === month) {
      last.entries.push(entry);
    } else {
      months.push({ month, entries: [entry] });
    }
  }
  return months;
}

export const monthLabel = (month: string) => `${Number(month.slice(0, 4))}年${Number(month.slice(5, 7))}月`;
