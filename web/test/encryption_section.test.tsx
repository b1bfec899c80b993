import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { SettingsPage } from '../src/components/SettingsPage';
import { appStore } from '../src/store';
import { fakeHost, held, resetStore } from './fake_host';

const toggle = () => screen.getByRole('switch', { name: '加密日记内容' });

describe('EncryptionSection', () => {
  beforeEach(() => {
    resetStore();
    appStore.setView('main');
  });
  afterEach(cleanup);

  test('switching on asks first, shows progress that takes no keys, then shows the new state', async () => {
    let enabled = false;
    const answer = held<null>();
    const calls = fakeHost({
      get_settings: () => Promise.reject('x'),
      list_backups: async () => [],
      get_encryption: async () => ({ enabled }),
      set_encryption: () => answer.promise,
    });
    render(<SettingsPage />);
    await waitFor(() => expect(toggle().getAttribute('aria-checked')).toBe('false'));

    fireEvent.click(toggle());
    expect(screen.getByRole('alertdialog', { name: '加密日记内容？' }).textContent).toContain(
      '忘记主密码将无法恢复',
    );
    fireEvent.click(screen.getByText('取消'));
    expect(calls.some((call) => call.cmd === 'set_encryption')).toBe(false);

    fireEvent.click(toggle());
    fireEvent.click(screen.getByText('加密'));
    expect(calls.at(-1)).toEqual({ cmd: 'set_encryption', args: { enabled: true } });
    const progress = screen.getByTestId('encryption-progress');
    expect(progress.textContent).toContain('正在加密日记…');
    expect(document.activeElement).toBe(progress);
    const key = new KeyboardEvent('keydown', { key: 'n', ctrlKey: true, bubbles: true, cancelable: true });
    expect(document.body.dispatchEvent(key)).toBe(false);
    expect(toggle().hasAttribute('disabled')).toBe(true);

    enabled = true;
    const listed = calls.filter((call) => call.cmd === 'list_backups').length;
    answer.resolve(null);
    await waitFor(() => expect(screen.queryByTestId('encryption-progress')).toBeNull());
    expect(toggle().getAttribute('aria-checked')).toBe('true');
    // Backups may have gone with the switch, so their list is read again.
    await waitFor(() =>
      expect(calls.filter((call) => call.cmd === 'list_backups').length).toBe(listed + 1),
    );
  });

  test('switching off asks too, and a failure shows its text and keeps the state the back end reports', async () => {
    fakeHost({
      get_settings: () => Promise.reject('x'),
      list_backups: async () => [],
      get_encryption: async () => ({ enabled: true }),
      set_encryption: () => Promise.reject('数据库错误: 磁盘已满'),
    });
    render(<SettingsPage />);
    await waitFor(() => expect(toggle().getAttribute('aria-checked')).toBe('true'));
    fireEvent.click(toggle());
    expect(screen.getByRole('alertdialog', { name: '关闭加密？' })).toBeTruthy();
    fireEvent.click(screen.getByText('关闭加密'));
    await waitFor(() => expect(appStore.snapshot.error).toBe('数据库错误: 磁盘已满'));
    await waitFor(() => expect(screen.queryByTestId('encryption-progress')).toBeNull());
    expect(toggle().getAttribute('aria-checked')).toBe('true');
  });

  test('a state that cannot be read leaves the switch off limits; one on its way shows no state', async () => {
    const answer = held<{ enabled: boolean }>();
    fakeHost({
      get_settings: () => Promise.reject('x'),
      list_backups: async () => [],
      get_encryption: () => answer.promise,
    });
    render(<SettingsPage />);
    expect(screen.queryByRole('switch')).toBeNull();
    expect(screen.queryByText('无法读取加密状态')).toBeNull();
    answer.reject('应用已锁定');
    await waitFor(() => expect(screen.getByText('无法读取加密状态')).toBeTruthy());
    expect(toggle().hasAttribute('disabled')).toBe(true);
  });
});
