import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { BackupSection } from '../src/components/BackupSection';
import { IMPORT_SUMMARY_MS } from '../src/components/ImportSection';
import { SettingsPage } from '../src/components/SettingsPage';
import { appStore } from '../src/store';
import type { BackupInfo } from '../src/types';
import { fakeHost, held, resetStore, type Call } from './fake_host';

const AUTO: BackupInfo = {
  name: 'quillnest-20261216T091518Z.db',
  created_at: '2026-12-16T09:15:18+00:00',
  size_bytes: 24 * 1024,
  entries: 12,
  kind: 'auto',
};
const BEFORE_RESTORE: BackupInfo = {
  name: 'quillnest-20261215T230500Z-before-restore.db',
  created_at: '2026-12-15T23:05:00+00:00',
  size_bytes: Math.round(1.2 * 1024 * 1024),
  entries: null,
  kind: 'before_restore',
};
const MANUAL: BackupInfo = {
  name: 'quillnest-20261217T010203Z.db',
  created_at: '2026-12-17T01:02:03+00:00',
  size_bytes: 512,
  entries: 0,
  kind: 'manual',
};

const rows = () => screen.queryAllByTestId('backup-row').map((row) => row.textContent);
const commands = (calls: Call[]) => calls.map((call) => call.cmd);
// The calls of the backups and imports, among those the whole settings page makes.
const backupCommands = (calls: Call[]) =>
  commands(calls).filter((name) => ['list_backups', 'import_data', 'choose_archive'].includes(name));

// Stands in for the user's pick in the file chooser, with the field reporting the chosen file as
// WebKit does until the page clears it.
function chooseFile(text: string): HTMLInputElement {
  const field = document.getElementById('import-file') as HTMLInputElement;
  let value = 'C:\\fakepath\\diary_export.json';
  Object.defineProperty(field, 'files', {
    configurable: true,
    value: [new File([text], 'diary_export.json', { type: 'application/json' })],
  });
  Object.defineProperty(field, 'value', {
    configurable: true,
    get: () => value,
    set: (next: string) => {
      value = next;
    },
  });
  fireEvent.change(field);
  return field;
}

describe('BackupSection', () => {
  const zoneBefore = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = 'Asia/Shanghai';
  });
  afterAll(() => {
    process.env.TZ = zoneBefore;
  });
  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    resetStore();
    appStore.setView('main');
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
    vi.useRealTimers();
  });

  test('stands in 备份与恢复, listing each backup in local time with its kind, entries and size', async () => {
    fakeHost({ get_settings: () => Promise.reject('x'), list_backups: async () => [AUTO, BEFORE_RESTORE] });
    render(<SettingsPage />);
    await waitFor(() => expect(rows()).toHaveLength(2));
    expect(rows()).toEqual([
      '2026-12-16 17:15自动 · 12 篇 · 24 KB恢复',
      '2026-12-16 07:05恢复前 · 无法读取 · 1.2 MB恢复',
    ]);
    const section = screen.getByRole('region', { name: '备份与恢复' });
    expect(within(section).getByRole('list', { name: '备份与恢复' })).toBeTruthy();
    expect(within(section).getByTestId('create-backup')).toBeTruthy();
  });

  test.each([
    ['an empty list', async () => [], '还没有备份'],
    ['a failed listing', () => Promise.reject('数据库错误: x'), '无法读取备份列表'],
  ])('%s says so in a muted line and raises no error', async (_, answer, line) => {
    fakeHost({ list_backups: answer });
    render(<BackupSection />);
    expect(await screen.findByText(line)).toBeTruthy();
    expect(rows()).toEqual([]);
    expect(appStore.snapshot.error).toBe('');
  });

  test('立即备份 sends one request however often it is pressed, shows "已备份 ✓" for 2 s and shows the new backup', async () => {
    const creation = held<BackupInfo>();
    let listed = [AUTO];
    const calls = fakeHost({
      list_backups: async () => listed,
      create_backup: () => creation.promise,
    });
    render(<BackupSection />);
    await waitFor(() => expect(rows()).toHaveLength(1));
    fireEvent.click(screen.getByText('立即备份'));
    fireEvent.click(screen.getByText('立即备份'));
    listed = [MANUAL, AUTO];
    creation.resolve(MANUAL);
    expect(await screen.findByText('已备份 ✓')).toBeTruthy();
    await waitFor(() => expect(rows()).toHaveLength(2));
    expect(commands(calls)).toEqual(['list_backups', 'create_backup', 'list_backups']);
    expect(rows()[0]).toContain('2026-12-17 09:02手动 · 0 篇 · 512 B');
    await vi.advanceTimersByTimeAsync(2000);
    expect(screen.getByTestId('create-backup').textContent).toBe('立即备份');
  });

  test('a failed backup shows its text, no confirmation, and reads the list again', async () => {
    const calls = fakeHost({
      list_backups: async () => [AUTO],
      create_backup: () => Promise.reject('备份失败: 磁盘已满'),
    });
    render(<BackupSection />);
    fireEvent.click(screen.getByText('立即备份'));
    await waitFor(() => expect(appStore.snapshot.error).toBe('备份失败: 磁盘已满'));
    await waitFor(() => expect(commands(calls)).toEqual(['list_backups', 'create_backup', 'list_backups']));
    expect(screen.queryByText('已备份 ✓')).toBeNull();
  });

  test('a slow first listing cannot replace the newer one read after a backup', async () => {
    const first = held<BackupInfo[]>();
    const answers = [first.promise, Promise.resolve([MANUAL, AUTO])];
    fakeHost({ list_backups: () => answers.shift()!, create_backup: async () => MANUAL });
    render(<BackupSection />);
    fireEvent.click(screen.getByText('立即备份'));
    await waitFor(() => expect(rows()).toHaveLength(2));
    first.resolve([]);
    await vi.advanceTimersByTimeAsync(0);
    expect(rows()).toHaveLength(2);
  });

  test('restoring asks first; 取消 sends nothing, 恢复 restores that backup and shows the unlock screen', async () => {
    const calls = fakeHost({ list_backups: async () => [AUTO, BEFORE_RESTORE], restore_backup: async () => null });
    render(<BackupSection />);
    const second = await screen.findByRole('button', { name: '恢复 2026-12-16 07:05 的备份' });
    second.focus();
    fireEvent.click(second);
    const dialog = screen.getByRole('alertdialog', { name: '恢复到这个备份？' });
    expect(dialog.textContent).toContain('当前日记会先自动备份，恢复后需要输入该备份的主密码。');
    // The harmless choice has the keyboard, and closing hands it back to the row.
    expect(document.activeElement).toBe(within(dialog).getByText('取消'));
    fireEvent.click(within(dialog).getByText('取消'));
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(document.activeElement).toBe(second);
    expect(commands(calls)).toEqual(['list_backups']);

    fireEvent.click(second);
    fireEvent.click(within(screen.getByRole('alertdialog')).getByText('恢复'));
    await waitFor(() => expect(appStore.snapshot.view).toBe('unlock'));
    expect(calls.at(-1)).toEqual({ cmd: 'restore_backup', args: { name: BEFORE_RESTORE.name } });
  });

  test('a failed restore shows its text, stays unlocked and reads the list again', async () => {
    const calls = fakeHost({
      list_backups: async () => [AUTO],
      restore_backup: () => Promise.reject('恢复失败: 备份文件已损坏'),
    });
    render(<BackupSection />);
    fireEvent.click(await screen.findByTestId('restore-backup'));
    fireEvent.click(screen.getByTestId('dialog-confirm'));
    await waitFor(() => expect(appStore.snapshot.error).toBe('恢复失败: 备份文件已损坏'));
    await waitFor(() => expect(commands(calls)).toEqual(['list_backups', 'restore_backup', 'list_backups']));
    expect(appStore.snapshot.view).toBe('main');
  });

  test('导入数据 opens the file chooser; the chosen file goes over as text and the counts show for a while', async () => {
    const text = '{"entries": [{"title": "雨天 😊"}]}\n';
    const calls = fakeHost({
      list_backups: async () => [AUTO],
      import_data: async () => ({ added: 3, updated: 1, unchanged: 0 }),
    });
    const opened = vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(() => undefined);
    render(<SettingsPage />);
    fireEvent.click(screen.getByText('导入数据'));
    expect(opened.mock.contexts).toEqual([document.getElementById('import-file')]);

    const field = chooseFile(text);
    const status = screen.getByTestId('backup-status');
    await waitFor(() => expect(status.textContent).toBe('已导入：新增 3，更新 1，未变 0 ✓'));
    expect(calls.find((call) => call.cmd === 'import_data')).toEqual({ cmd: 'import_data', args: { json: text } });
    await waitFor(() => expect(backupCommands(calls)).toEqual(['list_backups', 'import_data', 'list_backups']));
    // Cleared, so that picking the same file again still counts as a change.
    expect(field.value).toBe('');
    await vi.advanceTimersByTimeAsync(IMPORT_SUMMARY_MS);
    expect(status.textContent).toBe('');
  });

  test('a refused import shows its text and no counts', async () => {
    fakeHost({
      list_backups: async () => [],
      import_data: () => Promise.reject('导入失败: 不是导出文件'),
    });
    render(<SettingsPage />);
    chooseFile('not json');
    await waitFor(() => expect(appStore.snapshot.error).toBe('导入失败: 不是导出文件'));
    expect(screen.getByTestId('backup-status').textContent).toBe('');
  });
});
