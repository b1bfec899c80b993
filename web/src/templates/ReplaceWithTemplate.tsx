import { useEffect, useId, useRef } from 'preact/hooks';
import { mutedLine } from '../styles';
import type { EntryTemplate } from '../types';

interface Props {
  template: EntryTemplate;
  onReplace: () => void;
  onKeep: () => void;
}

const button = {
  padding: '4px 12px',
  borderRadius: 'var(--radius-sm)',
  fontSize: '13px',
  cursor: 'pointer',
} as const;

// Asks, inside the editor, before a template takes the place of text already typed. The focus
// starts on 保留, the harmless choice.
export function ReplaceWithTemplate({ template, onReplace, onKeep }: Props) {
  const keep = useRef<HTMLButtonElement>(null);
  const question = useId();
  useEffect(() => keep.current?.focus(), [template]);
  return (
    <div
      role="group"
      aria-label="换用模板"
      aria-describedby={question}
      data-testid="replace-with-template"
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: '8px',
        padding: '8px 10px',
        borderRadius: 'var(--radius)',
        background: 'var(--accent-light)',
      }}
    >
      <p id={question} style={{ ...mutedLine, flex: 1, minWidth: 0, color: 'var(--text-primary)', overflowWrap: 'anywhere' }}>
        {`换成模板「${template.name}」？已写的标题和内容会被替换。`}
      </p>
      <button ref={keep} type="button" onClick={onKeep} style={{ ...button, border: '1px solid var(--border)', background: 'var(--bg-primary)', color: 'var(--text-primary)' }}>
        保留
      </button>
      <button type="button" onClick={onReplace} style={{ ...button, border: 'none', background: 'var(--accent)', color: '#fff', fontWeight: 600 }}>
        替换
      </button>
    </div>
  );
}
