import type { RefObject } from 'preact';
import { useEffect, useRef } from 'preact/hooks';

// What Tab can reach inside a dialog, in document order.
const TABBABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"]):not([hidden])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]',
].join(',');

export function tabbableIn(box: HTMLElement): HTMLElement[] {
  return Array.from(box.querySelectorAll<HTMLElement>(TABBABLE)).filter((element) => element.tabIndex >= 0);
}

interface Options {
  // The element keyboard users start on; the dialog itself when absent.
  initial: (box: HTMLElement) => HTMLElement | null | undefined;
  onEscape?: () => void;
}

// A modal dialog's keyboard contract: focus moves in when it opens, Tab and Shift+Tab go round
// its controls without leaving it, Escape cancels, and focus goes back to what opened it when it
// closes, if that is still on the page. Escape and Tab are taken at the window, so they work even
// after a click on the dimmed backdrop has moved focus out of the box.
export function useDialogFocus(box: RefObject<HTMLElement>, { initial, onEscape }: Options): void {
  const escape = useRef(onEscape);
  escape.current = onEscape;

  useEffect(() => {
    const opener = document.activeElement;
    const element = box.current;
    if (element) {
      (initial(element) ?? element).focus();
    }
    return () => {
      if (opener instanceof HTMLElement && opener.isConnected) {
        opener.focus();
      }
    };
    // The first focus is chosen once, when the dialog opens.
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const element = box.current;
      if (!element) {
        return;
      }
      // An Escape that closes an input method's candidates is the input method's.
      if (event.key === 'Escape' && escape.current && !event.isComposing) {
        event.preventDefault();
        escape.current();
      } else if (isTab(event)) {
        keepTabInside(element, event);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [box]);
}

// WebKitGTK names Shift+Tab's key "Unidentified" (GTK reports it as a key of its own), so the
// physical key tells it apart.
function isTab(event: KeyboardEvent): boolean {
  return event.key === 'Tab' || event.code === 'Tab';
}

function keepTabInside(box: HTMLElement, event: KeyboardEvent): void {
  const stops = tabbableIn(box);
  if (stops.length === 0) {
    event.preventDefault();
    box.focus();
    return;
  }
  const first = stops[0];
  const last = stops[stops.length - 1];
  const current = document.activeElement;
  const outside = !(current instanceof Node) || !box.contains(current);
  // The box itself holds focus after a click on its text; backwards from there is the last stop.
  if (event.shiftKey && (outside || current === first || current === box)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (outside || current === last)) {
    event.preventDefault();
    first.focus();
  }
}
