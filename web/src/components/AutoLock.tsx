import { useEffect } from 'preact/hooks';
import { lockNow } from '../session';
import { useAppStore } from '../store';

const ACTIVITY = ['keydown', 'pointermove', 'pointerdown', 'click', 'wheel'] as const;
// setTimeout cannot wait longer than this; a longer interval waits this long.
const LONGEST_DELAY_MS = 2 ** 31 - 1;

// Locks after the set number of minutes without a key press, pointer movement, click or scroll
// in the window. Below one minute it never locks.
export function AutoLock() {
  const { autoLockMinutes } = useAppStore();

  useEffect(() => {
    if (!(autoLockMinutes >= 1)) {
      return undefined;
    }
    const delay = Math.min(autoLockMinutes * 60_000, LONGEST_DELAY_MS);
    let timer = setTimeout(lockNow, delay);
    const restart = () => {
      clearTimeout(timer);
      timer = setTimeout(lockNow, delay);
    };
    for (const event of ACTIVITY) {
      window.addEventListener(event, restart, { capture: true, passive: true });
    }
    return () => {
      clearTimeout(timer);
      for (const event of ACTIVITY) {
        window.removeEventListener(event, restart, { capture: true });
      }
    };
  }, [autoLockMinutes]);

  return null;
}
