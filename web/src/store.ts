import { useEffect, useState } from 'preact/hooks';
import type { Page, View } from './types';

export const ERROR_DISPLAY_MS = 3000;

export interface AppState {
  view: View;
  page: Page;
  error: string;
}

type Listener = () => void;

// What more than one component needs. Every non-empty error starts its own timer, which clears
// whatever text is showing when it fires; timers are never cancelled or restarted.
export class AppStore {
  private state: AppState = { view: 'unlock', page: 'diary', error: '' };
  private readonly listeners = new Set<Listener>();

  get snapshot(): AppState {
    return this.state;
  }

  setView = (view: View): void => this.update({ view });

  setPage = (page: Page): void => this.update({ page });

  setError = (error: string): void => {
    this.update({ error });
    if (error !== '') {
      setTimeout(() => this.update({ error: '' }), ERROR_DISPLAY_MS);
    }
  };

  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private update(change: Partial<AppState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) {
      listener();
    }
  }
}

export const appStore = new AppStore();

// The store's current state, rendering the calling component again whenever it changes.
export function useAppStore(store: AppStore = appStore): AppState {
  const [state, setState] = useState(store.snapshot);
  useEffect(() => {
    setState(store.snapshot);
    return store.subscribe(() => setState(store.snapshot));
  }, [store]);
  return state;
}
