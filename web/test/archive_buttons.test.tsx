import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { SettingsPage } from '../src/components/SettingsPage';
import { ExportArchiveButton } from '../src/components/ArchiveButtons';
import { SAVED_DISPLAY_MS } from '../src/fleeting';
import { appStore } from '../src/store';
import { fakeHost, held, resetStore, type Call } from './fake_host';

const commands = (calls: Call[]) => calls.map((call) => call.cmd);
const ARCHIVE = '/home/me/下载/diary_export.zip';

describe('the archive with photos', () => {
  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    resetStore();
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  test('导出数据（含图片） asks the window where, has the back end write there, and says so for a while', async () => {
    const writing = held<{ photos: number; bytes: number }>();
    const calls = fakeHost({
      choose_archive_destination: async () => ({ path: ARCHIVE }),
      export_archive: () => writing.promise,
    });
    render(<ExportArchiveButton />);
    const button = screen.getByRole('button', { name: '导出数据（含图片）' });
    fireEvent.click(button);
    await waitFor(() => expect(button.getAttribute('aria-busy')).toBe('true'));
    // A second click while it writes starts nothing.
    fireEvent.click(button);
    writing.resolve({ photos: 12, bytes: 3_400_000 });
    await waitFor(() => expect(button.textContent).toBe('已导出 ✓'));
    expect(screen.getByRole('status').textContent).toBe('已导出，含 12 张图片');
    expect(calls).toEqual([
      { cmd: 'choose_archive_destination', args: {} },
      { cmd: 'export_archive', args: { path: ARCHIVE } },
    ]);
    await vi.advanceTimersByTimeAsync(SAVED_DISPLAY_MS);
    expect(button.textContent).toBe('导出数据（含图片）');
    expect(button.getAttribute('aria-busy')).toBe('false');
  });

  test('cancelling the dialog writes nothing, and a refusal shows its text', async () => {
    let chosen: { path: string } | null = null;
    const calls = fakeHost({
      choose_archive_destination: async () => chosen,
      export_archive: () => Promise.reject('导出失败: 无法写入 /只读/diary_export.zip: Permission denied'),
    });
    render(<ExportArchiveButton />);
    fireEvent.click(screen.getByTestId('export-archive'));
    await waitFor(() => expect(commands(calls)).toEqual(['choose_archive_destination']));
    expect(appStore.snapshot.error).toBeFalsy();

    chosen = { path: '/只读/diary_export.zip' };
    fireEvent.click(screen.getByTestId('export-archive'));
    await waitFor(() =>
      expect(appStore.snapshot.error).toBe('导出失败: 无法写入 /只读/diary_export.zip: Permission denied'),
    );
    expect(screen.getByTestId('export-archive').textContent).toBe('导出数据（含图片）');
  });

  test('导入数据（含图片） hands the chosen archive’s path to the import and shows the counts', async () => {
    const calls = fakeHost({
      list_backups: async () => [],
      choose_archive: async () => ({ path: ARCHIVE }),
      import_data: async () => ({ added: 5, updated: 0, unchanged: 2 }),
    });
    render(<SettingsPage />);
    fireEvent.click(await screen.findByRole('button', { name: '导入数据（含图片）' }));
    await waitFor(() =>
      expect(screen.getByTestId('backup-status').textContent).toBe('已导入：新增 5，更新 0，未变 2 ✓'),
    );
    expect(calls.find((call) => call.cmd === 'import_data')).toEqual({
      cmd: 'import_data',
      args: { path: ARCHIVE },
    });
    await waitFor(() =>
      expect(commands(calls).filter((name) => ['list_backups', 'choose_archive', 'import_data'].includes(name))).toEqual([
        'list_backups',
        'choose_archive',
        'import_data',
        'list_backups',
      ]),
    );
  });
});
