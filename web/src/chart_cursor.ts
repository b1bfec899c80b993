import { useState } from 'preact/hooks';

// The keyboard's cursor over a chart that is one tab stop. `move` gives where a key takes the
// cursor, or undefined for a key the chart leaves alone. `shown` is what the chart's detail line
// names: what the pointer is over, else the cursor while the chart has focus. `group` goes on the
// focusable box around the chart, and `point` on what the pointer enters and leaves.
export function useChartCursor<T>(start: T, move: (key: string, from: T) => T | undefined) {
  const [cursor, setCursor] = useState(start);
  const [focused, setFocused] = useState(false);
  const [pointed, setPointed] = useState<T | undefined>();
  const onKeyDown = (event: KeyboardEvent) => {
    const next = move(event.key, cursor);
    if (next !== undefined) {
      event.preventDefault();
      setCursor(next);
    }
  };
  return {
    cursor,
    focused,
    shown: pointed ?? (focused ? cursor : undefined),
    point: setPointed,
    group: {
      tabIndex: 0,
      role: 'group' as const,
      onKeyDown,
      onFocus: () => setFocused(true),
      onBlur: () => setFocused(false),
      style: { borderRadius: '6px' },
    },
  };
}
