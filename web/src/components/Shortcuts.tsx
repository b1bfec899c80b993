import { useEffect } from 'preact/hooks';
import { lockNow } from '../session';
import { appStore } from '../store';

// The main layout's keys, heard from anywhere in it: Ctrl+N writes a new entry, Ctrl+F goes to
// the search box (both on the diary page), Ctrl+P prints the entry open there, and Ctrl+L locks.
// While a dialog is open only Ctrl+L acts; the others would reach behind it.
export function Shortcuts() {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) {
        return;
      }
      const key = event.key.toLowerCase();
      const dialogOpen = document.querySelector('[aria-modal="true"]') !== null;
      if (key === 'l') {
        event.preventDefault();
        void lockNow();
      } else if ((key === 'n' || key === 'f') && !dialogOpen) {
        event.preventDefault();
        appStore.requestDiary(key === 'n' ? 'new-entry' : 'find');
      } else if (key === 'p') {
        // Never the window itself on paper: only an entry open on the diary page prints.
        event.preventDefault();
        if (!dialogOpen && appStore.snapshot.page === 'diary') {
          appStore.requestDiary('print');
        }
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  return null;
}
