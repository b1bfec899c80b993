import type { TagStat } from '../types';
import { ChartFrame } from './ChartFrame';

// The 20 most used tags with their counts; choosing one searches the diary for it.
export function TopTags({ tags, onChoose }: { tags: TagStat[]; onChoose: (tag: string) => void }) {
  const shown = tags.slice(0, 20);
  return (
    <ChartFrame title="常用标签" detail={shown.length === 0 ? '还没有标签' : undefined}>
      <ul role="list" style={{ listStyle: 'none', display: 'flex', flexWrap: 'wrap', gap: '8px' }}>
        {shown.map(({ tag, count }) => (
          <li key={tag}>
            <button
              type="button"
              onClick={() => onChoose(tag)}
              style={{
                display: 'flex',
                gap: '6px',
                padding: '4px 12px',
                borderRadius: '12px',
                border: '1px solid var(--border)',
                background: 'var(--bg-primary)',
                color: 'var(--text-primary)',
                fontSize: '13px',
                cursor: 'pointer',
              }}
            >
              {tag}
              <span style={{ color: 'var(--text-secondary)' }}>{count}</span>
            </button>
          </li>
        ))}
      </ul>
    </ChartFrame>
  );
}
