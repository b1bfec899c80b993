import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ExportMarkdownButton } from '../src/components/ArchiveButtons';
import { JournalImportSheet } from '../src/components/JournalImportSheet';
import { SettingsPage } from '../src/components/SettingsPage';
import { SAVED_DISPLAY_MS } from '../src/fleeting';
import { dateWords } from '../src/journal_words';
import { appStore } from '../src/store';
import type { JournalImported, JournalPreview, SkippedItem } from '../src/types';
import { fakeHost, held, resetStore, type Call } from './fake_host';

const FOLDER = '/home/me/日记/导出';
const ESCAPE = { key: 'Escape' };

function preview(extra: Partial<JournalPreview> = {}): JournalPreview {
  return {
    format: 'markdown',
    entries: 2,
    photos: 0,
    first_date: '2024-03-01',
    last_date: '2024-03-02',
    skipped: [],
    ...extra,
  };
}

function imported(extra: Partial<JournalImported> = {}): JournalImported {
  return { added: 2, updated: 0, unchanged: 0, photos: 0, skipped: [], ...extra };
}

const skippedItems = (count: number): SkippedItem[] =>
  Array.from({ length: count }, (_, index) => ({ what: `第${index + 1}个.md`, why: '文件名和前言中都没有日期' }));

const sheet = () => screen.getByRole('dialog', { name: '从其他日记导入' });
const importButton = () => screen.getByRole('button', { name: '导入' }) as HTMLButtonElement;
const cancelButton = () => screen.getByRole('button', { name: '取消' }) as HTMLButtonElement;
const formatChoice = () => screen.getByRole('combobox', { name: '格式' }) as HTMLSelectElement;
const summaryLines = () =>
  Array.from(screen.getByTestId('journal-summary').querySelectorAll('p')).map((line) => line.textContent);
const previews = (calls: Call[]) => calls.filter((call) => call.cmd === 'preview_import').map((call) => call.args);

describe('the sheet for importing another journal', () => {
  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    resetStore();
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  const cases: { name: string; answer: JournalPreview; lines: string[]; skipped: string[] | null }[] = [
    { name: 'a span of days with photos',
      answer: preview({ format: 'dayone', entries: 12, photos: 3, first_date: '2023-11-05', last_date: '2024-03-01' }),
      lines: ['识别为 Day One 导出', '共 12 篇日记，从 2023年11月5日 到 2024年3月1日', '含 3 张图片'], skipped: null },
    { name: 'one entry',
      answer: preview({ format: 'rednotebook', entries: 1, first_date: '2024-03-01', last_date: '2024-03-01' }),
      lines: ['识别为 RedNotebook 日记文件夹', '共 1 篇日记，写于 2024年3月1日', '不含图片'], skipped: null },
    { name: 'several entries of one day',
      answer: preview({ format: 'daylio', entries: 3, first_date: '2024-12-31', last_date: '2024-12-31' }),
      lines: ['识别为 Daylio 导出', '共 3 篇日记，都写于 2024年12月31日', '不含图片'], skipped: null },
    { name: 'no entries',
      answer: preview({ entries: 0, first_date: null, last_date: null, skipped: skippedItems(1) }),
      lines: ['识别为 Markdown 或文本文件', '没有可导入的日记'], skipped: ['第1个.md：文件名和前言中都没有日期'] },
    { name: 'a long list of what is left out',
      answer: preview({ format: 'jrnl', skipped: skippedItems(53) }),
      lines: ['识别为 jrnl 导出', '共 2 篇日记，从 2024年3月1日 到 2024年3月2日', '不含图片'],
      skipped: [...skippedItems(50).map(({ what, why }) => `${what}：${why}`), '还有 3 项'] },
  ];

  test.each(cases)('says what the journal holds: $name', async ({ answer, lines, skipped }) => {
    const calls = fakeHost({ preview_import: async () => answer });
    render(<JournalImportSheet path={FOLDER} onClose={() => undefined} onSettled={() => undefined} />);
    await waitFor(() => expect(summaryLines()).toEqual(lines));
    expect(previews(calls)).toEqual([{ path: FOLDER }]);
    expect(formatChoice().value).toBe(answer.format);
    expect(screen.getByTestId('journal-path').textContent).toBe(FOLDER);
    const list = screen.queryByRole('list', { name: '以下内容不会导入或会有改变：' });
    expect(list && within(list).getAllByRole('listitem').map((item) => item.textContent)).toEqual(skipped);
    expect(importButton().disabled).toBe(answer.entries === 0);
  });

  test('dates of another shape are shown as they came', () => {
    expect(['2024-03-01', '0999-01-09', '10000-12-31', '2024-3-1', ''].map(dateWords)).toEqual([
      '2024年3月1日',
      '999年1月9日',
      '10000年12月31日',
      '2024-3-1',
      '',
    ]);
  });

  test('another format reads the journal again as that one, and only the latest reading counts', async () => {
    const first = held<JournalPreview>();
    const second = held<JournalPreview>();
    const readings = [first, second];
    const calls = fakeHost({
      preview_import: () => readings.shift()!.promise,
      import_from: async () => imported(),
    });
    render(<JournalImportSheet path={FOLDER} onClose={() => undefined} onSettled={() => undefined} />);
    expect(screen.getByRole('progressbar', { name: '正在读取…' })).toBeTruthy();
    expect(sheet().getAttribute('aria-busy')).toBe('true');
    expect(importButton().disabled).toBe(true);
    // Chosen before the files were recognised: the first answer arrives late and is dropped.
    fireEvent.change(formatChoice(), { target: { value: 'daylio' } });
    second.resolve(preview({ format: 'daylio', entries: 4 }));
    await waitFor(() => expect(summaryLines()[0]).toBe('按 Daylio 导出 读取'));
    first.resolve(preview({ format: 'markdown', entries: 9 }));
    await vi.advanceTimersByTimeAsync(0);
    expect(summaryLines()[1]).toBe('共 4 篇日记，从 2024年3月1日 到 2024年3月2日');
    expect(previews(calls)).toEqual([{ path: FOLDER }, { path: FOLDER, format: 'daylio' }]);

    fireEvent.click(importButton());
    await waitFor(() => expect(calls.at(-1)).toEqual({ cmd: 'import_from', args: { path: FOLDER, format: 'daylio' } }));
  });

  test('while it imports nothing can be pressed or chosen, Escape included; then it says what it did', async () => {
    const importing = held<JournalImported>();
    const onClose = vi.fn();
    const onSettled = vi.fn();
    fakeHost({
      preview_import: async () => preview(),
      import_from: () => importing.promise,
    });
    render(<JournalImportSheet path={FOLDER} onClose={onClose} onSettled={onSettled} />);
    await waitFor(() => expect(importButton().disabled).toBe(false));
    fireEvent.click(importButton());

    const progress = screen.getByRole('progressbar', { name: '正在导入…' });
    expect(progress.getAttribute('aria-busy')).toBe('true');
    expect(sheet().getAttribute('aria-busy')).toBe('true');
    expect([importButton().disabled, cancelButton().disabled, formatChoice().disabled]).toEqual([true, true, true]);
    expect(document.activeElement).toBe(sheet());
    fireEvent.keyDown(window, ESCAPE);
    expect(onClose).not.toHaveBeenCalled();
    expect(onSettled).not.toHaveBeenCalled();

    importing.resolve(
      imported({ added: 3, updated: 1, unchanged: 5, photos: 2, skipped: [{ what: 'photos/a.jpg', why: '无法解码' }] }),
    );
    const line = '已导入：新增 3 篇，更新 1 篇，未变 5 篇，图片 2 张';
    await waitFor(() => expect(screen.getByTestId('journal-imported').textContent).toBe(line));
    expect(screen.getByRole('status').textContent).toBe(line);
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(onSettled).toHaveBeenCalledTimes(1);
    // What the import itself left out replaces what the reading expected to.
    const list = screen.getByRole('list', { name: '以下内容没有导入或有改变：' });
    expect(list.textContent).toBe('photos/a.jpg：无法解码');
    expect(screen.queryByRole('button', { name: '导入' })).toBeNull();
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('button', { name: '关闭' })));
    fireEvent.keyDown(window, ESCAPE);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  test('a journal that cannot be read says why, in the sheet and the toast, and another format may be tried', async () => {
    const reason = '导入失败: 无法识别 /home/me/日记/导出 的格式';
    const calls = fakeHost({
      preview_import: (args) => (args.format === undefined ? Promise.reject(reason) : Promise.resolve(preview())),
    });
    render(<JournalImportSheet path={FOLDER} onClose={() => undefined} onSettled={() => undefined} />);
    await waitFor(() => expect(screen.getByTestId('journal-summary').textContent).toBe(reason));
    expect(appStore.snapshot.error).toBe(reason);
    expect(importButton().disabled).toBe(true);
    expect(formatChoice().value).toBe('');

    fireEvent.change(formatChoice(), { target: { value: 'markdown' } });
    await waitFor(() => expect(importButton().disabled).toBe(false));
    expect(summaryLines()[0]).toBe('按 Markdown 或文本文件 读取');
    expect(previews(calls)).toEqual([{ path: FOLDER }, { path: FOLDER, format: 'markdown' }]);
  });

  test('a refused import says why in the sheet and the toast, and may be tried again', async () => {
    const reason = '导入失败: 2024-03-01.md 第 3 行: 不是 UTF-8 文本';
    const onSettled = vi.fn();
    fakeHost({
      preview_import: async () => preview(),
      import_from: () => Promise.reject(reason),
    });
    render(<JournalImportSheet path={FOLDER} onClose={() => undefined} onSettled={onSettled} />);
    await waitFor(() => expect(importButton().disabled).toBe(false));
    fireEvent.click(importButton());
    await waitFor(() => expect(appStore.snapshot.error).toBe(reason));
    expect(within(sheet()).getByText(reason)).toBeTruthy();
    expect(onSettled).toHaveBeenCalledTimes(1);
    expect([importButton().disabled, cancelButton().disabled]).toEqual([false, false]);
    expect(summaryLines()).toEqual(['识别为 Markdown 或文本文件', '共 2 篇日记，从 2024年3月1日 到 2024年3月2日', '不含图片']);
  });
});

describe('the settings page’s other-journal and Markdown buttons', () => {
  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    resetStore();
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  test('从其他日记导入 asks the window, opens the sheet on what was chosen, and lists backups again after', async () => {
    let chosen: { path: string } | null = null;
    const calls = fakeHost({
      list_backups: async () => [],
      choose_import_source: async () => chosen,
      preview_import: async () => preview(),
      import_from: async () => imported(),
    });
    render(<SettingsPage />);
    const button = await screen.findByRole('button', { name: '从其他日记导入' });
    fireEvent.click(button);
    await waitFor(() => expect(calls.map((call) => call.cmd)).toContain('choose_import_source'));
    await vi.advanceTimersByTimeAsync(0);
    expect(screen.queryByRole('dialog')).toBeNull();

    chosen = { path: FOLDER };
    button.focus();
    fireEvent.click(button);
    await waitFor(() => expect(importButton().disabled).toBe(false));
    // Keyboard users start on the harmless choice.
    expect(document.activeElement).toBe(cancelButton());
    fireEvent.click(importButton());
    await screen.findByTestId('journal-imported');
    await waitFor(() =>
      expect(
        calls
          .map((call) => call.cmd)
          .filter((name) => ['list_backups', 'choose_import_source', 'preview_import', 'import_from'].includes(name)),
      ).toEqual(['list_backups', 'choose_import_source', 'choose_import_source', 'preview_import', 'import_from', 'list_backups']),
    );
    fireEvent.click(screen.getByRole('button', { name: '关闭' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(button);
  });

  test('导出为 Markdown asks the window where, has the back end write there, and says what it wrote', async () => {
    const writing = held<{ entries: number; photos: number; bytes: number }>();
    let chosen: { path: string } | null = null;
    const calls = fakeHost({
      choose_markdown_destination: async () => chosen,
      export_markdown: () => writing.promise,
    });
    render(<ExportMarkdownButton />);
    const button = screen.getByRole('button', { name: '导出为 Markdown' });
    fireEvent.click(button);
    await waitFor(() => expect(calls.map((call) => call.cmd)).toEqual(['choose_markdown_destination']));

    chosen = { path: '/home/me/下载/diary_markdown.zip' };
    fireEvent.click(button);
    await waitFor(() => expect(button.getAttribute('aria-busy')).toBe('true'));
    writing.resolve({ entries: 42, photos: 7, bytes: 123_456 });
    await waitFor(() => expect(button.textContent).toBe('已导出 42 篇，含 7 张图片 ✓'));
    expect(screen.getByRole('status').textContent).toBe('已导出 42 篇，含 7 张图片');
    expect(calls.at(-1)).toEqual({ cmd: 'export_markdown', args: { path: '/home/me/下载/diary_markdown.zip' } });
    await vi.advanceTimersByTimeAsync(SAVED_DISPLAY_MS);
    expect(button.textContent).toBe('导出为 Markdown');
  });
});
