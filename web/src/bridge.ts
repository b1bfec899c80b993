// The page side of the host bridge. The host's message handler lives in an isolated script world
// that the page cannot reach; a relay there listens for invoke events on the top document,
// passes the request on and answers with a reply event carrying the same id. Everything crosses
// the worlds as JSON text.

export const INVOKE_EVENT = 'quillnest-invoke';
export const REPLY_EVENT = 'quillnest-reply';

type Envelope = { ok: true; result: unknown } | { ok: false; error: string };

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: string) => void;
}

const pending = new Map<number, Pending>();
let nextId = 1;
let listening = false;

function onReply(event: Event): void {
  const detail = (event as CustomEvent<unknown>).detail;
  if (typeof detail !== 'string') {
    return;
  }
  const { id, envelope } = JSON.parse(detail) as { id: number; envelope: string };
  const waiting = pending.get(id);
  if (!waiting) {
    return;
  }
  pending.delete(id);
  const answer = JSON.parse(envelope) as Envelope;
  if (answer.ok) {
    waiting.resolve(answer.result);
  } else {
    waiting.reject(answer.error);
  }
}

// Resolves with the command's result, or rejects with the error's display text.
export function hostInvoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
  if (!listening) {
    document.addEventListener(REPLY_EVENT, onReply);
    listening = true;
  }
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    document.dispatchEvent(
      new CustomEvent(INVOKE_EVENT, { detail: JSON.stringify({ id, cmd, args }) }),
    );
  });
}
