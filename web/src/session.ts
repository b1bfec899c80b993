import { getSettings, lock } from './commands';
import { appStore, DEFAULT_AUTO_LOCK_MINUTES, reportError } from './store';
import { MOOD_PALETTE } from './palettes';

// After a successful unlock or setup: the main layout, with the settings the page acts on.
export function openMainLayout(): void {
  appStore.setView('main');
  getSettings().then(appStore.applyStoredSettings, () =>
    appStore.applySettings({
      auto_lock_minutes: DEFAULT_AUTO_LOCK_MINUTES,
      default_mood: MOOD_PALETTE[0],
    }),
  );
}

// Locks as the sidebar's lock item does: the unlock screen once the host has locked.
export function lockNow(): Promise<void> {
  return lock().then(
    () => appStore.setView('unlock'),
    reportError,
  );
}
