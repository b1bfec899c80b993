import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { BookDialog } from '../src/book/BookDialog';
import { bookEntries, bookHash, bookMonths, bookRequestOf, type BookRequest } from '../src/book/book_request';
import { rangeOf } from '../src/book/book_words';
import type { DiaryEntry } from '../src/types';
import { diaryEntry, fakeHost, held, resetStore } from './fake_host';

const entry = (id: string, date: string, tags: string, createdAt = `${date}T08:00:00+00:00`): DiaryEntry => ({
  ...diaryEntry(id, id),
  date,
  tags,
  created_at: createdAt,
});

describe('the book a request names', () => {
  test.each<[string, BookRequest | null]>([
    ['#book?paper=A5&from=2024-01-01&to=2024-12-31&tag=%E6%97%85%E8%A1%8C', { paper: 'A5', from: '2024-01-01', to: '2024-12-31', tag: '旅行' }],
    ['#book', { paper: 'A4' }],
    ['#book?paper=Letter', { paper: 'Letter' }],
    ['#book?paper=B5', null],
    ['#book?from=2024-1-1', null],
    ['#settings', null],
  ])('%s', (hash, expected) => {
    expect(bookRequestOf(hash)).toEqual(expected);
    if (expected) {
      expect(bookRequestOf(bookHash(expected))).toEqual(expected);
    }
  });

  test('holds the entries of its days and tag, in the order they were lived, month by month', () => {
    const all = [
      entry('late', '2024-03-15', '旅行'),
      entry('untagged', '2024-03-10', '工作'),
      entry('second', '2024-03-01', '旅行, 周末', '2024-03-01T20:00:00+00:00'),
      entry('first', '2024-03-01', '周末, 旅行', '2024-03-01T07:00:00+00:00'),
      entry('before', '2023-12-31', '旅行'),
      entry('after', '2025-01-01', '旅行'),
      entry('april', '2024-04-30', '旅行'),
      entry('part', '2024-05-01', '旅行者'),
    ];
    const held = bookEntries(all, { paper: 'A4', from: '2024-01-01', to: '2024-12-31', tag: '旅行' });
    expect(held.map((kept) => kept.id)).toEqual(['first', 'second', 'late', 'april']);
    expect(bookMonths(held).map(({ month, entries }) => [month, entries.length])).toEqual([
      ['2024-03', 3],
      ['2024-04', 1],
    ]);
    expect(bookEntries(all, { paper: 'A4' })).toHaveLength(all.length);
  });

  test.each([
    ['this-year', { from: '2027-01-01', to: '2027-12-31' }],
    ['last-year', { from: '2026-01-01', to: '2026-12-31' }],
    ['all', {}],
    ['custom', { from: '2024-02-01', to: undefined }],
  ] as const)('%s spans %o', (choice, expected) => {
    expect(rangeOf(choice, '2027-01-03', { from: '2024-02-01', to: '' })).toEqual(expected);
  });
});

describe('导出PDF', () => {
  beforeEach(resetStore);
  afterEach(cleanup);

  test('asks where, shows how far the book has come, and says what it made', async () => {
    const made = held<{ pages: number; entries: number }>();
    const calls = fakeHost({
      get_encryption: async () => ({ enabled: true }),
      choose_pdf_destination: async () => ({ path: '/home/me/日记.pdf' }),
      export_pdf_book: () => made.promise,
    });
    render(<BookDialog onClose={() => undefined} />);
    // The book holds the diary in plain text, which an encrypted diary's owner is told.
    await screen.findByText('日记已加密，但PDF中的日记是未加密的文字，请妥善保管这个文件。');
    fireEvent.change(screen.getByTestId('pdf-paper'), { target: { value: 'A5' } });
    fireEvent.input(screen.getByTestId('pdf-tag'), { target: { value: ' 旅行 ' } });
    fireEvent.click(screen.getByRole('button', { name: '导出' }));
    await waitFor(() => expect(calls.some((call) => call.cmd === 'export_pdf_book')).toBe(true));
    const year = new Date().getFullYear();
    expect(calls.find((call) => call.cmd === 'export_pdf_book')?.args).toEqual({
      path: '/home/me/日记.pdf',
      paper: 'A5',
      from: `${year}-01-01`,
      to: `${year}-12-31`,
      tag: '旅行',
    });
    window.dispatchEvent(new CustomEvent('quillnest-book-progress', { detail: { done: 150, total: 600 } }));
    await screen.findByText('正在排版… 25%');
    expect(screen.getByRole('progressbar', { name: '正在导出PDF' }).getAttribute('aria-valuenow')).toBe('25');
    made.resolve({ pages: 12, entries: 30 });
    expect((await screen.findAllByText('已导出 30 篇日记，共 12 页')).length).toBeGreaterThan(0);
  });

  test('cancelling while it is made asks the window to stop, and a refusal is shown', async () => {
    const made = held<{ pages: number; entries: number } | null>();
    const calls = fakeHost({
      get_encryption: async () => ({ enabled: false }),
      choose_pdf_destination: async () => ({ path: '/tmp/b.pdf' }),
      export_pdf_book: () => made.promise,
      cancel_pdf_book: async () => {
        made.resolve(null);
        return null;
      },
    });
    render(<BookDialog onClose={() => undefined} />);
    fireEvent.change(screen.getByTestId('pdf-range'), { target: { value: 'custom' } });
    fireEvent.input(screen.getByTestId('pdf-from'), { target: { value: '2024-05-01' } });
    fireEvent.input(screen.getByTestId('pdf-to'), { target: { value: '2024-04-01' } });
    await screen.findByText('开始日期晚于结束日期');
    expect((screen.getByRole('button', { name: '导出' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.input(screen.getByTestId('pdf-to'), { target: { value: '2024-06-01' } });
    fireEvent.click(screen.getByRole('button', { name: '导出' }));
    await screen.findByRole('progressbar');
    fireEvent.click(screen.getByRole('button', { name: '取消' }));
    await waitFor(() => expect(screen.queryByRole('progressbar')).toBeNull());
    expect(calls.map((call) => call.cmd)).toContain('cancel_pdf_book');
    expect(screen.queryByText(/已导出/)).toBeNull();
    expect(screen.queryByTestId('pdf-plain-warning')).toBeNull();
  });
});
