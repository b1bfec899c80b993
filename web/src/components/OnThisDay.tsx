import { plainFirstLine } from '../markdown/plain';
import type { DiaryEntry } from '../types';

interface Props {
  entries: DiaryEntry[];
  onOpen: (entry: DiaryEntry) => void;
}

const oneLine = { whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' } as const;
// The first line of the entry keeps the spaces it was typed with.
const typedLine = { ...oneLine, whiteSpace: 'pre' } as const;

// "那年今日": the entries written on this day in earlier years, each a card that opens it.
export function OnThisDay({ entries, onOpen }: Props) {
  if (entries.length === 0) {
    return null;
  }
  return (
    <section aria-labelledby="on-this-day" style={{ width: '100%', maxWidth: '420px', marginTop: '28px' }}>
      <h2 id="on-this-day" style={{ fontSize: '13px', fontWeight: 600, color: 'var(--text-secondary)', marginBottom: '8px' }}>
        那年今日
      </h2>
      <ul role="list" style={{ listStyle: 'none', display: 'flex', flexDirection: 'column', gap: '8px' }}>
        {entries.map((entry) => (
          <li key={entry.id}>
            <button
              type="button"
              onClick={() => onOpen(entry)}
              style={{
                width: '100%',
                textAlign: 'left',
                padding: '10px 12px',
                borderRadius: '12px',
                border: '1px solid var(--border)',
                background: 'var(--bg-secondary)',
                color: 'var(--text-primary)',
                cursor: 'pointer',
              }}
            >
              <div style={{ display: 'flex', gap: '8px', alignItems: 'baseline', fontSize: '14px', fontWeight: 600, ...oneLine }}>
                <span style={{ color: 'var(--accent-text)', flexShrink: 0 }}>{entry.date.slice(0, 4)}年</span>
                <span style={oneLine}>
                  {entry.mood} {entry.title}
                </span>
              </div>
              <div style={{ fontSize: '13px', color: 'var(--text-secondary)', marginTop: '2px', ...typedLine }}>
                {plainFirstLine(entry.content)}
              </div>
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
