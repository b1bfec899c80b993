import { useEffect, useRef, useState } from 'preact/hooks';

// How long a short confirmation such as "已保存 ✓" stays in place of a button's label.
export const SAVED_DISPLAY_MS = 2000;

// A confirmation that goes away by itself `ms` after it is shown. Showing another restarts the
// wait, so a quick second action does not lose its message to the first one's timer.
export function useFleeting<T>(ms: number): [T | undefined, (value: T) => void] {
  const [value, setValue] = useState<T | undefined>(undefined);
  const timer = useRef<ReturnType<typeof setTimeout>>();

  useEffect(() => () => clearTimeout(timer.current), []);

  const show = (next: T) => {
    clearTimeout(timer.current);
    setValue(() => next);
    timer.current = setTimeout(() => setValue(undefined), ms);
  };
  return [value, show];
}
