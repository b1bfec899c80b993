import { useEffect, useRef } from 'preact/hooks';

// The window sends this when a sync in the background brought changes into the diary.
export const SYNC_CHANGED_EVENT = 'quillnest-sync-changed';

// Calls the newest `onChange` each time a background sync changed the diary.
export function useSyncChanges(onChange: () => void): void {
  const latest = useRef(onChange);
  latest.current = onChange;
  useEffect(() => {
    const listener = () => latest.current();
    window.addEventListener(SYNC_CHANGED_EVENT, listener);
    return () => window.removeEventListener(SYNC_CHANGED_EVENT, listener);
  }, []);
}
