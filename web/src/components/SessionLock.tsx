import { useEffect } from 'preact/hooks';
import { lockNow } from '../session';

// The window sends this when the desktop session locks its screen or the machine is about to
// sleep. It has dropped the key already; the page follows with its lock screen, keeping an open
// editor's text as the idle lock does.
export const SESSION_LOCK_EVENT = 'quillnest-session-lock';

export function SessionLock() {
  useEffect(() => {
    const lock = () => void lockNow();
    window.addEventListener(SESSION_LOCK_EVENT, lock);
    return () => window.removeEventListener(SESSION_LOCK_EVENT, lock);
  }, []);

  return null;
}
