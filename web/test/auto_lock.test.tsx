import { act, cleanup, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { AutoLock } from '../src/components/AutoLock';
import { SESSION_LOCK_EVENT, SessionLock } from '../src/components/SessionLock';
import { appStore } from '../src/store';
import { fakeHost, resetStore } from './fake_host';

const MINUTE = 60_000;

describe('AutoLock', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    resetStore();
    appStore.setView('main');
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  test('locks after the set minutes without input; any input starts the wait again', async () => {
    const calls = fakeHost({ lock: async () => null });
    appStore.applySettings({ auto_lock_minutes: 2, default_mood: '😊' });
    render(<AutoLock />);
    vi.advanceTimersByTime(2 * MINUTE - 1000);
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));
    vi.advanceTimersByTime(2 * MINUTE - 1000);
    window.dispatchEvent(new WheelEvent('wheel'));
    vi.advanceTimersByTime(2 * MINUTE - 1000);
    expect(calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(calls).toEqual([{ cmd: 'lock', args: {} }]);
    expect(appStore.snapshot.view).toBe('unlock');
  });

  test('below one minute it never locks; a new setting takes effect at once', async () => {
    const calls = fakeHost({ lock: async () => null });
    appStore.applySettings({ auto_lock_minutes: 0, default_mood: '😊' });
    render(<AutoLock />);
    vi.advanceTimersByTime(600 * MINUTE);
    expect(calls).toEqual([]);
    act(() => appStore.applySettings({ auto_lock_minutes: 1, default_mood: '😊' }));
    await vi.advanceTimersByTimeAsync(MINUTE);
    expect(calls).toEqual([{ cmd: 'lock', args: {} }]);
  });

  test('an interval longer than a timer can wait does not lock at once', () => {
    const calls = fakeHost({ lock: async () => null });
    appStore.applySettings({ auto_lock_minutes: 2147483647, default_mood: '😊' });
    render(<AutoLock />);
    vi.advanceTimersByTime(MINUTE);
    expect(calls).toEqual([]);
  });
});

describe('SessionLock', () => {
  beforeEach(() => {
    resetStore();
    appStore.setView('main');
  });
  afterEach(cleanup);

  test('the window telling of a locked session locks the page at once', async () => {
    const calls = fakeHost({ lock: async () => null });
    render(<SessionLock />);
    expect(calls).toEqual([]);
    await act(async () => {
      window.dispatchEvent(new Event(SESSION_LOCK_EVENT));
    });
    expect(calls).toEqual([{ cmd: 'lock', args: {} }]);
    expect(appStore.snapshot.view).toBe('unlock');
  });
});
