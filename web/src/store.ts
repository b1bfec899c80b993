import { useEffect, useState } from 'preact/hooks';
import { errorText } from './commands';
import type { EntryForm } from './entry_form';
import { MOOD_PALETTE } from './palettes';
import type { AppSettings, DiaryEntry, Page, View } from './types';

export const ERROR_DISPLAY_MS = 3000;
export const DEFAULT_AUTO_LOCK_MINUTES = 5;

// What another part of the window asked the diary page to do once it is on screen: a new entry
// or the search box (the keyboard's shortcuts), or a search (a tag chosen on the dashboard).
export type DiaryRequest = 'new-entry' | 'find' | 'print' | { search: string };

export interface AppState {
  view: View;
  page: Page;
  error: string;
  diaryRequest: DiaryRequest | undefined;
  // The two settings as the page acts on them: minutes without input before locking (below 1:
  // never), and the mood a new entry starts with.
  autoLockMinutes: number;
  defaultMood: string;
  // The settings as the diary last gave or took them, for a settings page that opens later to
  // show from its first frame; unknown until then.
  storedSettings: AppSettings | undefined;
}

// An editor that was open when the page locked itself, kept in memory until the next unlock.
export interface Draft {
  form: EntryForm;
  editing?: DiaryEntry;
}

type Listener = () => void;

// The two settings as the page acts on them.
function actedOn(settings: AppSettings): Pick<AppState, 'autoLockMinutes' | 'defaultMood'> {
  const known = (MOOD_PALETTE as readonly string[]).includes(settings.default_mood);
  return {
    autoLockMinutes: settings.auto_lock_minutes,
    defaultMood: known ? settings.default_mood : MOOD_PALETTE[0],
  };
}

// What more than one component needs. Every non-empty error starts its own timer, which clears
// whatever text is showing when it fires; timers are never cancelled or restarted.
export class AppStore {
  private state: AppState = {
    view: 'unlock',
    page: 'diary',
    error: '',
    diaryRequest: undefined,
    autoLockMinutes: DEFAULT_AUTO_LOCK_MINUTES,
    defaultMood: MOOD_PALETTE[0],
    storedSettings: undefined,
  };
  private draft: Draft | undefined;
  private readonly listeners = new Set<Listener>();

  get snapshot(): AppState {
    return this.state;
  }

  // Leaving the main layout forgets the stored settings: a restored or wiped diary may hold others.
  setView = (view: View): void =>
    this.update(view === 'main' ? { view } : { view, storedSettings: undefined });

  setPage = (page: Page): void => this.update({ page });

  // Brings the diary page up and leaves it the request, which it takes with `takeDiaryRequest`.
  requestDiary = (diaryRequest: DiaryRequest): void => this.update({ page: 'diary', diaryRequest });

  takeDiaryRequest = (): DiaryRequest | undefined => {
    const request = this.state.diaryRequest;
    if (request !== undefined) {
      this.update({ diaryRequest: undefined });
    }
    return request;
  };

  setError = (error: string): void => {
    this.update({ error });
    if (error !== '') {
      setTimeout(() => this.update({ error: '' }), ERROR_DISPLAY_MS);
    }
  };

  // Takes on saved settings; a mood that is not one of the palette's falls back to the first.
  applySettings = (settings: AppSettings): void => this.update(actedOn(settings));

  // Settings read from the diary or saved to it: the page acts on them and knows them as stored.
  applyStoredSettings = (settings: AppSettings): void =>
    this.update({ ...actedOn(settings), storedSettings: settings });

  keepDraft = (draft: Draft): void => {
    this.draft = draft;
  };

  takeDraft = (): Draft | undefined => {
    const draft = this.draft;
    this.draft = undefined;
    return draft;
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

// Shows a command's rejection in the error toast, as the person is meant to read it.
export const reportError = (reason: unknown): void => appStore.setError(errorText(reason));
