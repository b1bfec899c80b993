import type { Ref } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { firstPhoto, photoAddress } from '../photos';
import { usePhotoArrival } from '../sync_events';
import type { DiaryEntry } from '../types';

interface Props {
  entries: DiaryEntry[];
  selectedId: string | undefined;
  onSelect: (entry: DiaryEntry) => void;
  // The list's focusable box, for the page to send keyboard focus back to.
  listRef?: Ref<HTMLDivElement>;
}

// Every item is one line of title and one of date and weather, so all have the same height and
// only the items in view (and a few around them) need to exist: a diary of years stays quick.
const ITEM_HEIGHT = 63;
const ITEM_GAP = 4;
const ROW = ITEM_HEIGHT + ITEM_GAP;
const SPARE_ROWS = 8;
const FALLBACK_VIEW_HEIGHT = 1200;

const oneLine = { whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' } as const;

// The first photo of an entry, small, beside its title; the option's name says the rest.
const THUMBNAIL = ITEM_HEIGHT - 20;

function Thumbnail({ id }: { id: string }) {
  const [shown, setShown] = useState(true);
  usePhotoArrival(photoAddress(id, true), !shown, () => setShown(true));
  return shown ? (
    <img
      src={photoAddress(id, true)}
      alt=""
      loading="lazy"
      onError={() => setShown(false)}
      style={{
        position: 'absolute',
        top: '10px',
        right: '12px',
        width: `${THUMBNAIL}px`,
        height: `${THUMBNAIL}px`,
        objectFit: 'cover',
        borderRadius: '6px',
      }}
    />
  ) : null;
}

export const optionId = (entry: DiaryEntry) => `entry-option-${entry.id}`;

// Where a key moves the selection from `from` (-1: nothing selected yet), or undefined for a key
// the list does not take.
export function listTarget(key: string, from: number, count: number, pageRows: number): number | undefined {
  if (count === 0) {
    return undefined;
  }
  switch (key) {
    case 'ArrowDown':
      return Math.min(from + 1, count - 1);
    case 'ArrowUp':
      return from < 0 ? 0 : Math.max(from - 1, 0);
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    case 'PageDown':
      return Math.min(Math.max(from, 0) + pageRows, count - 1);
    case 'PageUp':
      return Math.max(from - pageRows, 0);
    default:
      return undefined;
  }
}

// The list is one tab stop. The arrows, Home, End and the page keys move the selection, which
// shows the entry as a click does; the selected item is announced as the list's active one and
// scrolled into view, since only the items near the view exist.
export function EntryList({ entries, selectedId, onSelect, listRef }: Props) {
  const scroller = useRef<HTMLDivElement | null>(null);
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
  const selectedIndex = entries.findIndex((entry) => entry.id === selectedId);
  const selectedShown = selectedIndex >= first && selectedIndex < last;

  const bindScroller = (element: HTMLDivElement | null) => {
    scroller.current = element;
    if (typeof listRef === 'function') {
      listRef(element);
    } else if (listRef) {
      listRef.current = element;
    }
  };

  // Scrolls just enough to show the whole item, as a list box does for its active option.
  const reveal = (index: number) => {
    const element = scroller.current;
    if (!element) {
      return;
    }
    const top = index * ROW;
    if (top < element.scrollTop) {
      element.scrollTop = top;
    } else if (top + ITEM_HEIGHT > element.scrollTop + element.clientHeight) {
      element.scrollTop = top + ITEM_HEIGHT - element.clientHeight;
    }
    setScrollTop(element.scrollTop);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    const pageRows = Math.max(1, Math.floor((scroller.current?.clientHeight ?? 0) / ROW));
    const next = listTarget(event.key, selectedIndex, entries.length, pageRows);
    if (next === undefined) {
      return;
    }
    event.preventDefault();
    reveal(next);
    if (next !== selectedIndex) {
      onSelect(entries[next]);
    }
  };

  const empty = entries.length === 0;
  // One box in both states, so that the size it is watched for stays the one on screen.
  return (
    <div
      ref={bindScroller}
      role={empty ? undefined : 'listbox'}
      aria-label={empty ? undefined : '日记列表'}
      tabIndex={empty ? undefined : 0}
      aria-activedescendant={selectedShown ? optionId(entries[selectedIndex]) : undefined}
      onKeyDown={onKeyDown}
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
      style={{ flex: 1, overflowY: 'auto', padding: '0 8px', outlineOffset: '-2px' }}
    >
      {empty ? (
        <div style={{ padding: '40px', textAlign: 'center', color: 'var(--text-secondary)', fontSize: '13px' }}>
          暂无日记
        </div>
      ) : (
      <div style={{ height: `${entries.length * ROW}px`, position: 'relative' }}>
        {entries.slice(first, last).map((entry, offset) => {
          const selected = entry.id === selectedId;
          const photo = firstPhoto(entry.content);
          return (
            <div
              key={entry.id}
              id={optionId(entry)}
              role="option"
              aria-selected={selected}
              aria-label={`${entry.title}，${entry.date}`}
              aria-posinset={first + offset + 1}
              aria-setsize={entries.length}
              onClick={() => onSelect(entry)}
              style={{
                position: 'absolute',
                top: `${(first + offset) * ROW}px`,
                left: 0,
                right: 0,
                height: `${ITEM_HEIGHT}px`,
                padding: photo ? `10px ${12 + THUMBNAIL + 8}px 10px 12px` : '10px 12px',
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
                  color: selected ? '#fff' : 'var(--text-secondary)',
                  ...oneLine,
                }}
              >
                {entry.date} · {entry.weather}
              </div>
              {photo && <Thumbnail id={photo} />}
            </div>
          );
        })}
      </div>
      )}
    </div>
  );
}
