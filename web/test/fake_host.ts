import { vi } from 'vitest';
import { setInvoke } from '../src/commands';
import { appStore } from '../src/store';
import type { DiaryEntry } from '../src/types';

export interface Call {
  cmd: string;
  args: Record<string, unknown>;
}

// A stand-in for the host: records every call and answers from `answers`, which may resolve,
// reject with a text, or hold the answer until the test releases it.
export function fakeHost(answers: Record<string, (args: Record<string, unknown>) => Promise<unknown>>) {
  const calls: Call[] = [];
  setInvoke((cmd, args) => {
    calls.push({ cmd, args });
    const answer = answers[cmd];
    return answer ? answer(args) : Promise.reject(`Command ${cmd} not found`);
  });
  return calls;
}

export function resetStore(): void {
  vi.clearAllTimers();
  appStore.setView('unlock');
  appStore.setPage('diary');
  appStore.setError('');
}

// A promise whose settling the test controls.
export function held<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: string) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

// An entry as the back end lists it, with what the test does not care about filled in.
export function diaryEntry(id: string, title: string, extra: Partial<DiaryEntry> = {}): DiaryEntry {
  return {
    id,
    title,
    content: `${title} 的内容`,
    mood: '😊',
    weather: '☀️',
    tags: '',
    date: '2024-03-09',
    created_at: 'c',
    updated_at: 'u',
    ...extra,
  };
}

// The main layout on the morning of 2026-12-16, a Wednesday, local time. Only the date is faked,
// so timers run as they do. Undo with vi.useRealTimers().
export function openOnFixedDay(): void {
  // The store first: clearing fake timers puts their clock back to where it started.
  resetStore();
  vi.useFakeTimers({ shouldAdvanceTime: true, toFake: ['Date'] });
  vi.setSystemTime(new Date(2026, 11, 16, 9, 0));
  appStore.setView('main');
}
