import { useEffect, useRef } from 'preact/hooks';

// The window sends this when a sync in the background brought changes into the diary.
export const SYNC_CHANGED_EVENT = 'quillnest-sync-changed';

// And this after every background sync that ran to its end, changes or none: it may have stored
// a photo that an entry refers to.
export const SYNC_PASSED_EVENT = 'quillnest-sync-passed';

// Calls the newest `onEvent` each time the window sends `event`, while `listening`.
function useWindowEvent(event: string, onEvent: () => void, listening = true): void {
  const latest = useRef(onEvent);
  latest.current = onEvent;
  useEffect(() => {
    if (!listening) {
      return undefined;
    }
    const listener = () => latest.current();
    window.addEventListener(event, listener);
    return () => window.removeEventListener(event, listener);
  }, [event, listening]);
}

// Calls the newest `onChange` each time a background sync changed the diary.
export function useSyncChanges(onChange: () => void): void {
  useWindowEvent(SYNC_CHANGED_EVENT, onChange);
}

// While a photo cannot be shown, tries its address again out of sight after each background
// sync, and calls the newest `arrived` once it loads: a pass may have stored it.
export function usePhotoArrival(address: string, missing: boolean, arrived: () => void): void {
  useWindowEvent(
    SYNC_PASSED_EVENT,
    () => {
      const probe = new Image();
      probe.onload = () => arrived();
      probe.src = address;
    },
    missing,
  );
}
