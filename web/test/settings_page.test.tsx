import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { DashboardPage } from '../src/components/DashboardPage';
import { SettingsPage } from '../src/components/SettingsPage';
import { appStore } from '../src/store';
import { fakeHost, resetStore } from './fake_host';

describe('SettingsPage', () => {
  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    resetStore();
    appStore.setView('main');
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  test('a failed load keeps the defaults, and saving sends them; "已保存 ✓" shows for 2 s', async () => {
    const calls = fakeHost({
      get_settings: () => Promise.reject('x'),
      save_settings: async () => null,
    });
    render(<SettingsPage />);
    fireEvent.click(await screen.findByText('保存设置'));
    expect(await screen.findByText('已保存 ✓')).toBeTruthy();
    // The writing, template, backup, tag, sync and encryption sections read their state on their own; the
    // settings calls are the rest.
    const own = calls.filter(
      (call) =>
        !['get_habits', 'get_autostart', 'get_templates', 'list_backups', 'get_tag_stats', 'get_sync', 'get_encryption'].includes(
          call.cmd,
        ),
    );
    expect(own[1]).toEqual({
      cmd: 'save_settings',
      args: { settings: { auto_lock_minutes: 5, default_mood: '😊' } },
    });
    await vi.advanceTimersByTimeAsync(2000);
    expect(screen.getByText('保存设置')).toBeTruthy();
  });

  // Opened before anything was read, the page draws no field until the diary's settings are
  // in; opened after, it draws them from its first frame, whatever the diary is slow to answer.
  test('the two settings show only as stored, from the first frame once they are known', async () => {
    let answer: (settings: unknown) => void = () => undefined;
    fakeHost({ get_settings: () => new Promise((resolve) => (answer = resolve)) });
    render(<SettingsPage />);
    expect(screen.queryByRole('spinbutton')).toBeNull();
    expect(screen.queryByText('保存设置')).toBeNull();
    answer({ auto_lock_minutes: 17, default_mood: '😴' });
    expect(((await screen.findByRole('spinbutton')) as HTMLInputElement).value).toBe('17');
    cleanup();

    fakeHost({ get_settings: () => new Promise(() => undefined) });
    render(<SettingsPage />);
    expect((screen.getByRole('spinbutton') as HTMLInputElement).value).toBe('17');
    expect(screen.getByRole('radio', { checked: true }).textContent).toBe('😴');
  });

  test('the settings fall into sections, each a landmark under its heading, that the section list jumps to', async () => {
    fakeHost({
      get_settings: async () => ({ auto_lock_minutes: 5, default_mood: '😊' }),
      list_backups: async () => [],
      get_encryption: async () => ({ enabled: false }),
      get_sync: async () => ({
        enabled: false,
        folder: null,
        device_id: '',
        device_name: '这台电脑',
        last_sync_at: null,
        pending_changes: 0,
        devices: [],
        problems: [],
      }),
    });
    render(<SettingsPage />);
    await screen.findByRole('switch');
    await screen.findByTestId('choose-sync-folder');
    const named = (element: HTMLElement) =>
      document.getElementById(element.getAttribute('aria-labelledby') ?? '')?.textContent;
    const sections = screen.getAllByRole('region').filter((region) => region.parentElement?.closest('section') === null);
    const titles = ['常规', '写作', '模板', '备份与恢复', '标签', '导入与导出', '同步', '隐私与加密'];
    expect(sections.map(named)).toEqual(titles);
    const section = (title: string) => within(sections[titles.indexOf(title)]);
    expect(section('常规').getByText('保存设置')).toBeTruthy();
    expect(section('常规').getByRole('spinbutton')).toBeTruthy();
    expect(section('备份与恢复').getByTestId('create-backup')).toBeTruthy();
    expect(section('导入与导出').getByText('导出数据')).toBeTruthy();
    expect(section('导入与导出').getByTestId('import-data')).toBeTruthy();
    expect(section('同步').getByTestId('choose-sync-folder')).toBeTruthy();
    expect(section('隐私与加密').getByRole('switch', { name: '加密日记内容' })).toBeTruthy();
    expect(section('隐私与加密').getByText('清除所有数据')).toBeTruthy();

    const list = within(screen.getByRole('navigation', { name: '设置分区' }));
    expect(list.getAllByRole('link').map((link) => link.textContent)).toEqual(titles);
    for (const title of titles) {
      fireEvent.click(list.getByRole('link', { name: title }));
      expect(document.activeElement?.tagName).toBe('H2');
      expect(document.activeElement?.textContent).toBe(title);
    }
  });

  test('a save takes effect at once for auto-lock and the default mood', async () => {
    fakeHost({
      get_settings: async () => ({ auto_lock_minutes: 10, default_mood: '😊' }),
      save_settings: async () => null,
    });
    render(<SettingsPage />);
    const minutes = (await screen.findByDisplayValue('10')) as HTMLInputElement;
    fireEvent.input(minutes, { target: { value: '0' } });
    expect(minutes.value).toBe('5');
    fireEvent.input(minutes, { target: { value: '75' } });
    fireEvent.click(screen.getByText('😴'));
    fireEvent.click(screen.getByText('保存设置'));
    await waitFor(() => expect(appStore.snapshot).toMatchObject({ autoLockMinutes: 75, defaultMood: '😴' }));
  });

  test('wiping asks first; only "清除" sends it and opens setup mode', async () => {
    const calls = fakeHost({
      get_settings: () => Promise.reject('x'),
      wipe_all_data: async () => null,
    });
    render(<SettingsPage />);
    fireEvent.click(screen.getByText('清除所有数据'));
    expect(screen.getByText('所有日记、设置和主密码都将被永久删除，且无法恢复。')).toBeTruthy();
    fireEvent.click(screen.getByText('取消'));
    expect(calls.some((call) => call.cmd === 'wipe_all_data')).toBe(false);
    fireEvent.click(screen.getByText('清除所有数据'));
    fireEvent.click(screen.getByText('清除'));
    await waitFor(() => expect(appStore.snapshot.view).toBe('setup'));
  });

  test('export offers exactly the returned text as diary_export.json', async () => {
    fakeHost({ get_settings: () => Promise.reject('x'), export_data: async () => '{"a": "😊"}' });
    const offered: { name: string; text: Promise<string> }[] = [];
    const created = vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => {
      offered.push({ name: '', text: (blob as Blob).text() });
      return 'blob:app://localhost/1';
    });
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
    const clicked = vi.spyOn(HTMLAnchorElement.prototype, 'dispatchEvent');
    render(<SettingsPage />);
    fireEvent.click(screen.getByText('导出数据'));
    await waitFor(() => expect(created).toHaveBeenCalledTimes(1));
    expect(await offered[0].text).toBe('{"a": "😊"}');
    const link = clicked.mock.contexts[0] as unknown as HTMLAnchorElement;
    expect(link.download).toBe('diary_export.json');
  });
});

describe('DashboardPage', () => {
  beforeEach(resetStore);
  afterEach(cleanup);

  test('shows loading until the figures arrive, then the four cards and the moods', async () => {
    fakeHost({
      get_dashboard: async () => ({
        total_entries: 12,
        this_month: 3,
        streak_days: 2,
        total_words: 3456,
        mood_stats: [],
      }),
    });
    render(<DashboardPage />);
    expect(screen.getByText('加载中...')).toBeTruthy();
    expect(await screen.findByText('3456')).toBeTruthy();
    expect(screen.getByText('暂无数据')).toBeTruthy();
  });
});
