import { vi } from 'vitest';
import { setInvoke } from '../src/commands';
import { appStore } from '../src/store';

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
