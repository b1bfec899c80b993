// The main layout comes in a chunk of its own, so that the lock screen is drawn from the start-up
// script alone. It is fetched once the lock screen is on screen, long before a password is typed.
import { useEffect, useState } from 'preact/hooks';
import type * as Chunk from './components/MainLayout';

export type MainLayoutChunk = typeof Chunk;

let loading: Promise<MainLayoutChunk> | undefined;
let loaded: MainLayoutChunk | undefined;

export function loadMainLayout(): Promise<MainLayoutChunk> {
  loading ??= import('./components/MainLayout').then((chunk) => {
    loaded = chunk;
    return chunk;
  });
  return loading;
}

export type MainLayoutState = { chunk: MainLayoutChunk } | { failed: true } | undefined;

// The chunk once it is here; undefined until then, or failed if it cannot be fetched.
export function useMainLayout(): MainLayoutState {
  const [state, setState] = useState<MainLayoutState>(loaded && { chunk: loaded });
  useEffect(() => {
    if (state === undefined) {
      loadMainLayout().then(
        (chunk) => setState({ chunk }),
        () => setState({ failed: true }),
      );
    }
  }, []);
  return state;
}
