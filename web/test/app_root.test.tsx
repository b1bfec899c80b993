import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { AppRoot } from '../src/components/AppRoot';
import { appStore } from '../src/store';
import { fakeHost, resetStore } from './fake_host';

describe('AppRoot', () => {
  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    resetStore();
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  test('a new diary opens the lock screen in setup mode after one check', async () => {
    const calls = fakeHost({ check_has_master_password: async () => false });
    render(<AppRoot />);
    expect(await screen.findByText('设置主密码以保护数据')).toBeTruthy();
    expect(calls).toEqual([{ cmd: 'check_has_master_password', args: {} }]);
  });

  test('an existing diary, or a failed check, stays on the unlock screen', async () => {
    for (const answer of [async () => true, () => Promise.reject('数据库错误: x')]) {
      resetStore();
      const calls = fakeHost({ check_has_master_password: answer });
      render(<AppRoot />);
      await waitFor(() => expect(calls).toHaveLength(1));
      expect(screen.getByText('输入主密码解锁')).toBeTruthy();
      expect(screen.queryByRole('alert')).toBeNull();
      cleanup();
    }
  });

  test('the main layout shows the sidebar; locking returns to the unlock screen on the same page', async () => {
    fakeHost({
      check_has_master_password: async () => true,
      lock: async () => null,
      get_settings: () => Promise.reject('x'),
    });
    appStore.setView('main');
    appStore.setPage('settings');
    render(<AppRoot />);
    // The main layout is a chunk of its own, drawn once it is fetched.
    expect((await screen.findAllByText('设置'))[0].closest('[aria-current]')).toBeTruthy();
    fireEvent.click(screen.getByText('锁定'));
    expect(await screen.findByText('输入主密码解锁')).toBeTruthy();
    expect(appStore.snapshot.page).toBe('settings');
  });

  test('the error toast shows the text and hides when clicked', async () => {
    fakeHost({ check_has_master_password: async () => true });
    render(<AppRoot />);
    appStore.setError('主密码错误');
    const toast = await screen.findByRole('alert');
    expect(toast.textContent).toBe('主密码错误');
    fireEvent.click(toast);
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
  });
});
