import { describe, expect, test } from 'vitest';
import { INVOKE_EVENT, REPLY_EVENT, hostInvoke } from '../src/bridge';

// Plays the relay: answers each invoke event with the envelope the host would send.
function relay(envelopeFor: (cmd: string, args: unknown) => object) {
  document.addEventListener(INVOKE_EVENT, (event) => {
    const { id, cmd, args } = JSON.parse((event as CustomEvent<string>).detail);
    const envelope = JSON.stringify(envelopeFor(cmd, args));
    setTimeout(() =>
      document.dispatchEvent(
        new CustomEvent(REPLY_EVENT, { detail: JSON.stringify({ id, envelope }) }),
      ),
    );
  });
}

describe('hostInvoke', () => {
  test('resolves with results and rejects with the plain display text, matching replies by id', async () => {
    relay((cmd, args) =>
      cmd === 'get_entries'
        ? { ok: true, result: [{ title: '标题\n😊' }] }
        : { ok: false, error: `Command ${cmd} not found ${JSON.stringify(args)}` },
    );
    const [entries, failure] = await Promise.allSettled([
      hostInvoke('get_entries', {}),
      hostInvoke('nope', { a: 1 }),
    ]);
    expect(entries).toEqual({ status: 'fulfilled', value: [{ title: '标题\n😊' }] });
    expect(failure).toEqual({ status: 'rejected', reason: 'Command nope not found {"a":1}' });
  });
});
