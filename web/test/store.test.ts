import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { AppStore } from '../src/store';

describe('AppStore', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  test('starts on the unlock view and the diary page, with no error', () => {
    expect(new AppStore().snapshot).toEqual({
      view: 'unlock',
      page: 'diary',
      error: '',
      autoLockMinutes: 5,
      defaultMood: '😊',
    });
  });

  test('an error clears itself after three seconds', () => {
    const store = new AppStore();
    store.setError('主密码错误');
    vi.advanceTimersByTime(2999);
    expect(store.snapshot.error).toBe('主密码错误');
    vi.advanceTimersByTime(1);
    expect(store.snapshot.error).toBe('');
  });

  test("a second error replaces the first at once and is cleared by the first one's timer", () => {
    const store = new AppStore();
    store.setError('first');
    vi.advanceTimersByTime(2000);
    store.setError('second');
    expect(store.snapshot.error).toBe('second');
    vi.advanceTimersByTime(1000);
    expect(store.snapshot.error).toBe('');
  });

  test('clearing the error starts no timer', () => {
    const store = new AppStore();
    store.setError('');
    expect(vi.getTimerCount()).toBe(0);
  });

  test('settings take effect; an unknown default mood falls back to the first of the palette', () => {
    const store = new AppStore();
    store.applySettings({ auto_lock_minutes: 0, default_mood: '😴' });
    expect(store.snapshot).toMatchObject({ autoLockMinutes: 0, defaultMood: '😴' });
    store.applySettings({ auto_lock_minutes: 9, default_mood: 'x' });
    expect(store.snapshot).toMatchObject({ autoLockMinutes: 9, defaultMood: '😊' });
  });

  test('subscribers hear every change until they leave', () => {
    const store = new AppStore();
    const heard = vi.fn();
    const leave = store.subscribe(heard);
    store.setPage('settings');
    store.setView('main');
    leave();
    store.setPage('dashboard');
    expect(heard).toHaveBeenCalledTimes(2);
    expect(store.snapshot).toMatchObject({ view: 'main', page: 'dashboard' });
  });
});
