import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { SettingsPage } from '../src/components/SettingsPage';
import { appStore } from '../src/store';
import { SYNC_CHANGED_EVENT } from '../src/sync_events';
import { instantText, syncedText } from '../src/sync_format';
import type { SyncStatus } from '../src/types';
import { fakeHost, resetStore } from './fake_host';

const NOT_SYNCING: SyncStatus = {
  enabled: false,
  folder: null,
  device_id: '',
  device_name: '书房',
  last_sync_at: null,
  pending_changes: 0,
  devices: [],
  problems: [],
};

const SYNCING: SyncStatus = {
  enabled: true,
  folder: '/home/me/Sync/日记',
  device_id: 'a'.repeat(32),
  device_name: '书房',
  last_sync_at: '2026-12-17T06:05:00+00:00',
  pending_changes: 2,
  devices: [{ device_id: 'b'.repeat(32), device_name: '笔记本', last_seen_at: '2026-12-17T05:00:00+00:00' }],
  problems: ['已跳过无法读取的同步文件 bbbbbbbb/0000000003.change（校验失败）'],
};

const settingsAnswers = {
  get_settings: () => Promise.reject('x'),
  list_backups: async () => [],
  get_encryption: async () => ({ enabled: false }),
};

const section = () => screen.getByRole('region', { name: '同步' });

describe('SyncSection', () => {
  beforeEach(() => {
    resetStore();
    appStore.setView('main');
  });
  afterEach(cleanup);

  test('starting a folder: the chooser, a new sync password, then the status', async () => {
    let status = NOT_SYNCING;
    let chosen: unknown = null;
    const calls = fakeHost({
      ...settingsAnswers,
      get_sync: async () => status,
      choose_sync_folder: async () => chosen,
      set_sync_folder: async () => {
        status = { ...SYNCING, pending_changes: 0, devices: [], problems: [] };
        return null;
      },
    });
    render(<SettingsPage />);
    await waitFor(() => expect(section().textContent).toContain('文件夹里的内容全部加密'));

    // Cancelling the chooser changes nothing.
    fireEvent.click(screen.getByText('选择文件夹'));
    await waitFor(() => expect(calls.at(-1)?.cmd).toBe('choose_sync_folder'));
    expect(screen.getByText('选择文件夹')).toBeTruthy();

    chosen = { folder: '/home/me/Sync/日记', started: false };
    fireEvent.click(screen.getByText('选择文件夹'));
    const password = await screen.findByLabelText('同步密码');
    await waitFor(() => expect(document.activeElement).toBe(password));
    expect(section().textContent).toContain('可以使用主密码');
    const start = screen.getByText('开始同步') as HTMLButtonElement;
    expect(start.disabled).toBe(true);
    fireEvent.input(password, { target: { value: '同步用的密码' } });
    fireEvent.click(start);
    expect(calls.at(-1)).toEqual({
      cmd: 'set_sync_folder',
      args: { folder: '/home/me/Sync/日记', password: '同步用的密码' },
    });
    await waitFor(() => expect(screen.getByTestId('sync-folder').textContent).toBe('/home/me/Sync/日记'));
    expect(section().textContent).toContain('还没有其他电脑加入');
    expect(screen.getByTestId('sync-last').textContent).toBe(instantText(SYNCING.last_sync_at ?? ''));
  });

  test('joining a started folder with a wrong password shows why and keeps the form', async () => {
    fakeHost({
      ...settingsAnswers,
      get_sync: async () => NOT_SYNCING,
      choose_sync_folder: async () => ({ folder: '/mnt/共享', started: true }),
      set_sync_folder: () => Promise.reject('同步密码错误'),
    });
    render(<SettingsPage />);
    fireEvent.click(await screen.findByText('选择文件夹'));
    const password = await screen.findByLabelText('同步密码');
    expect(section().textContent).toContain('已有其他电脑的同步数据');
    fireEvent.input(password, { target: { value: '猜的' } });
    fireEvent.click(screen.getByText('加入同步'));
    await waitFor(() => expect(appStore.snapshot.error).toBe('同步密码错误'));
    expect(screen.getByLabelText('同步密码')).toBeTruthy();
  });

  test('while syncing: the status in words, a sync now, and stopping after asking', async () => {
    let status = SYNCING;
    const calls = fakeHost({
      ...settingsAnswers,
      get_sync: async () => status,
      sync_now: async () => ({ sent: 1, received: 2, conflicts: 1 }),
      set_sync_folder: async () => {
        status = NOT_SYNCING;
        return null;
      },
    });
    render(<SettingsPage />);
    await waitFor(() => expect(section().textContent).toContain('笔记本'));
    expect(section().textContent).toContain('2 篇日记的更改');
    expect(screen.getByTestId('sync-problems').textContent).toContain('校验失败');

    fireEvent.click(screen.getByText('立即同步'));
    await waitFor(() => expect(screen.getByTestId('sync-now').textContent).toBe(syncedText(2, 1)));
    expect(section().querySelector('[role="status"]')?.textContent).toBe(syncedText(2, 1));

    fireEvent.click(screen.getByText('停止同步'));
    const dialog = screen.getByRole('alertdialog', { name: '停止同步？' });
    expect(dialog.textContent).toContain('同步文件夹和其他电脑上的日记保持不变');
    fireEvent.click(screen.getAllByText('停止同步').at(-1) as HTMLElement);
    expect(calls.at(-1)).toEqual({ cmd: 'set_sync_folder', args: { folder: null } });
    await waitFor(() => expect(screen.getByText('选择文件夹')).toBeTruthy());
  });

  test('a background sync reads the status again, and a restore says syncing goes on', async () => {
    const calls = fakeHost({
      ...settingsAnswers,
      list_backups: async () => [
        { name: 'quillnest-20261216-092846-manual.db', created_at: '2026-12-16T09:28:46+00:00', size_bytes: 4096, entries: 3, kind: 'manual' },
      ],
      get_sync: async () => SYNCING,
    });
    render(<SettingsPage />);
    await waitFor(() => expect(section().textContent).toContain('笔记本'));
    const reads = calls.filter((call) => call.cmd === 'get_sync').length;
    window.dispatchEvent(new Event(SYNC_CHANGED_EVENT));
    await waitFor(() => expect(calls.filter((call) => call.cmd === 'get_sync').length).toBe(reads + 1));

    fireEvent.click(await screen.findByText('恢复'));
    expect(screen.getByRole('alertdialog', { name: '恢复到这个备份？' }).textContent).toContain(
      '其他电脑上的日记不会被还原',
    );
  });

  test('the few words of a sync', () => {
    expect(syncedText(0, 0)).toBe('已同步 ✓');
    expect(syncedText(3, 0)).toBe('已同步 ✓ 收到 3 处更改');
    expect(syncedText(3, 2)).toBe('已同步 ✓ 收到 3 处更改，2 份冲突副本');
    expect(instantText('not a time')).toBe('not a time');
    const local = new Date(2026, 11, 17, 8, 5);
    expect(instantText(local.toISOString())).toBe('2026年12月17日 8:05');
  });
});
