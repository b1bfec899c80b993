import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { hydrate } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { LockScreen } from '../src/components/LockScreen';
import { firstScreen } from '../src/first_screen';
import { appStore } from '../src/store';
import { fakeHost, held, resetStore } from './fake_host';

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function fields() {
  return {
    password: screen.getByPlaceholderText('主密码') as HTMLInputElement,
    confirm: screen.queryByPlaceholderText('确认密码') as HTMLInputElement | null,
  };
}

function type(input: HTMLInputElement, text: string) {
  fireEvent.input(input, { target: { value: text } });
}

describe('LockScreen', () => {
  beforeEach(resetStore);
  afterEach(cleanup);

  test('an empty password sends nothing and shows nothing', async () => {
    const calls = fakeHost({});
    render(<LockScreen />);
    fireEvent.click(screen.getByText('解锁'));
    fireEvent.keyDown(fields().password, { key: 'Enter' });
    await flush();
    expect(calls).toEqual([]);
    expect(appStore.snapshot.error).toBe('');
  });

  test('unlock mode submits on Enter and on the button, sending the text unchanged', async () => {
    const calls = fakeHost({
      unlock: async () => null,
      get_settings: async () => ({ auto_lock_minutes: 12, default_mood: '🤩' }),
    });
    render(<LockScreen />);
    type(fields().password, '  ');
    fireEvent.keyDown(fields().password, { key: 'Enter' });
    await flush();
    // Once unlocked, the page reads the settings it acts on.
    expect(calls).toEqual([
      { cmd: 'unlock', args: { password: '  ' } },
      { cmd: 'get_settings', args: {} },
    ]);
    expect(appStore.snapshot).toMatchObject({
      view: 'main',
      autoLockMinutes: 12,
      defaultMood: '🤩',
    });
  });

  test('the screen drawn from markup is taken over with what was typed before the script ran', async () => {
    const calls = fakeHost({ unlock: async () => null, get_settings: async () => ({}) });
    const root = document.createElement('div');
    document.body.append(root);
    try {
      root.innerHTML = firstScreen();
      const drawn = root.querySelector('input') as HTMLInputElement;
      drawn.value = '早到的密码';
      act(() => hydrate(<LockScreen />, root));
      expect(root.querySelector('input')).toBe(drawn);
      fireEvent.click(screen.getByText('解锁'));
      await flush();
      expect(calls[0]).toEqual({ cmd: 'unlock', args: { password: '早到的密码' } });
    } finally {
      act(() => hydrate(null, root));
      root.remove();
    }
  });

  test('setup mode: Enter in the first field does nothing, mismatches are refused', async () => {
    const calls = fakeHost({
      setup_master_password: async () => null,
      get_settings: () => Promise.reject('数据库错误: x'),
    });
    appStore.applySettings({ auto_lock_minutes: 30, default_mood: '😡' });
    appStore.setView('setup');
    render(<LockScreen />);
    expect(screen.getByText('设置主密码以保护数据')).toBeTruthy();
    const { password, confirm } = fields();
    type(password, '秘密 😊');
    fireEvent.keyDown(password, { key: 'Enter' });
    await flush();
    expect(calls).toEqual([]);
    fireEvent.click(screen.getByText('创建密码'));
    expect(appStore.snapshot.error).toBe('两次密码不一致');
    expect(calls).toEqual([]);

    type(confirm as HTMLInputElement, '秘密 😊');
    fireEvent.keyDown(confirm as HTMLInputElement, { key: 'Enter' });
    await flush();
    expect(calls.map((call) => call.cmd)).toEqual(['setup_master_password', 'get_settings']);
    expect(calls[0].args).toEqual({ password: '秘密 😊' });
    // A failed read falls back to the defaults.
    expect(appStore.snapshot).toMatchObject({ view: 'main', autoLockMinutes: 5, defaultMood: '😊' });
  });

  test('while busy the button is disabled; a failure shows the text and keeps the typing', async () => {
    const answer = held<null>();
    fakeHost({ unlock: () => answer.promise });
    render(<LockScreen />);
    type(fields().password, 'wrong');
    fireEvent.click(screen.getByText('解锁'));
    const button = screen.getByText('处理中...') as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    answer.reject('主密码错误');
    await flush();
    expect(appStore.snapshot).toMatchObject({ view: 'unlock', error: '主密码错误' });
    expect((screen.getByText('解锁') as HTMLButtonElement).disabled).toBe(false);
    expect(fields().password.value).toBe('wrong');
  });

  test('the reveal toggle governs both fields', () => {
    fakeHost({});
    appStore.setView('setup');
    render(<LockScreen />);
    const types = () => [fields().password.type, fields().confirm?.type];
    expect(types()).toEqual(['password', 'password']);
    fireEvent.click(screen.getByLabelText('显示密码'));
    expect(types()).toEqual(['text', 'text']);
    fireEvent.click(screen.getByLabelText('隐藏密码'));
    expect(types()).toEqual(['password', 'password']);
  });
});
