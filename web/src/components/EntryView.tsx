import { EntryBody } from './EntryBody';
import { tagPills } from '../entry_form';
import { Pencil, Printer, Trash2 } from '../icons';
import { iconButton } from '../styles';
import type { DiaryEntry } from '../types';

interface Props {
  entry: DiaryEntry;
  onEdit: () => void;
  onPrint: () => void;
  onDelete: () => void;
}

export function EntryView({ entry, onEdit, onPrint, onDelete }: Props) {
  const pills = entry.tags ? tagPills(entry.tags) : [];
  return (
    <article>
      <div
        style={{
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'space-between',
          marginBottom: '16px',
        }}
      >
        <div>
          <h1 style={{ fontSize: '22px', fontWeight: 700, marginBottom: '4px' }}>
            {entry.mood} {entry.title}
          </h1>
          <div style={{ fontSize: '13px', color: 'var(--text-secondary)' }}>
            {entry.date} · {entry.weather}
          </div>
        </div>
        <div style={{ display: 'flex', gap: '8px' }}>
          <button type="button" aria-label="编辑" onClick={onEdit} style={{ ...iconButton, color: 'var(--text-secondary)' }}>
            <Pencil size={18} />
          </button>
          <button type="button" aria-label="打印" title="打印 (Ctrl+P)" onClick={onPrint} style={{ ...iconButton, color: 'var(--text-secondary)' }}>
            <Printer size={18} />
          </button>
          <button type="button" aria-label="删除" onClick={onDelete} style={{ ...iconButton, color: '#ff3b30' }}>
            <Trash2 size={18} />
          </button>
        </div>
      </div>
      {pills.length > 0 && (
        <div style={{ display: 'flex', flexWrap: 'wrap', gap: '6px', marginBottom: '16px' }}>
          {pills.map((pill, index) => (
            <span
              key={index}
              style={{
                padding: '2px 10px',
                borderRadius: '12px',
                fontSize: '12px',
                background: 'var(--accent)',
                color: '#fff',
              }}
            >
              {pill}
            </span>
          ))}
        </div>
      )}
      <EntryBody content={entry.content} />
    </article>
  );
}
