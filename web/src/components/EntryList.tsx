import type { DiaryEntry } from '../types';

interface Props {
  entries: DiaryEntry[];
  selectedId: string | undefined;
  onSelect: (entry: DiaryEntry) => void;
}

export function EntryList({ entries, selectedId, onSelect }: Props) {
  if (entries.length === 0) {
    return (
      <div style={{ padding: '40px', textAlign: 'center', color: 'var(--text-secondary)', fontSize: '13px' }}>
        暂无日记
      </div>
    );
  }
  return (
    <>
      {entries.map((entry) => {
        const selected = entry.id === selectedId;
        return (
          <div
            key={entry.id}
            role="option"
            aria-selected={selected}
            onClick={() => onSelect(entry)}
            style={{
              padding: '10px 12px',
              borderRadius: '8px',
              marginBottom: '4px',
              cursor: 'pointer',
              background: selected ? 'var(--accent)' : 'transparent',
              color: selected ? '#fff' : 'var(--text-primary)',
            }}
          >
            <div style={{ fontWeight: 600, fontSize: '14px', marginBottom: '4px' }}>
              {entry.mood} {entry.title}
            </div>
            <div
              style={{
                fontSize: '12px',
                color: selected ? 'rgba(255,255,255,0.7)' : 'var(--text-secondary)',
              }}
            >
              {entry.date} · {entry.weather}
            </div>
          </div>
        );
      })}
    </>
  );
}
