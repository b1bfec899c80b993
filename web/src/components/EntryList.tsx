import { useEffect, useRef, useState } from 'preact/hooks';
import type { DiaryEntry } from '../types';

interface Props {
  entries: DiaryEntry[];
  selectedId: string | undefined;
  onSelect: (entry: DiaryEntry) => void;
}

// Every item is one line of title and one of date and weather, so all have the same height and
// only the items in view (and a few around them) need to exist: a diary of years stays quick.
const ITEM_HEIGHT = 63;
const ITEM_GAP = 4;
const ROW = ITEM_HEIGHT + ITEM_GAP;
const SPARE_ROWS = 8;
const FALLBACK_VIEW_HEIGHT = 1200;

const oneLine = { whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' } as const;

export function EntryList({ entries, selectedId, onSelect }: Props) {
  const scroller = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewHeight, setViewHeight] = useState(FALLBACK_VIEW_HEIGHT);

  useEffect(() => {
    const element = scroller.current;
    if (!element || typeof ResizeObserver === 'undefined') {
      return undefined;
    }
    const observer = new ResizeObserver(() => setViewHeight(element.clientHeight || FALLBACK_VIEW_HEIGHT));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const first = Math.max(0, Math.floor(scrollTop / ROW) - SPARE_ROWS);
  const last = Math.min(entries.length, Math.ceil((scrollTop + viewHeight) / ROW) + SPARE_ROWS);

  return (
    <div
      ref={scroller}
      role="listbox"
      aria-label="日记"
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
      style={{ flex: 1, overflowY: 'auto', padding: '0 8px' }}
    >
      {entries.length === 0 ? (
        <div style={{ padding: '40px', textAlign: 'center', color: 'var(--text-secondary)', fontSize: '13px' }}>
          暂无日记
        </div>
      ) : (
        <div style={{ height: `${entries.length * ROW}px`, position: 'relative' }}>
          {entries.slice(first, last).map((entry, offset) => {
            const selected = entry.id === selectedId;
            return (
              <div
                key={entry.id}
                role="option"
                aria-selected={selected}
                aria-posinset={first + offset + 1}
                aria-setsize={entries.length}
                onClick={() => onSelect(entry)}
                style={{
                  position: 'absolute',
                  top: `${(first + offset) * ROW}px`,
                  left: 0,
                  right: 0,
                  height: `${ITEM_HEIGHT}px`,
                  padding: '10px 12px',
                  borderRadius: '8px',
                  cursor: 'pointer',
                  background: selected ? 'var(--accent)' : 'transparent',
                  color: selected ? '#fff' : 'var(--text-primary)',
                }}
              >
                <div style={{ fontWeight: 600, fontSize: '14px', marginBottom: '4px', ...oneLine }}>
                  {entry.mood} {entry.title}
                </div>
                <div
                  style={{
                    fontSize: '12px',
                    color: selected ? 'rgba(255,255,255,0.7)' : 'var(--text-secondary)',
                    ...oneLine,
                  }}
                >
                  {entry.date} · {entry.weather}
                </div>
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
