import type { ComponentChildren } from 'preact';

interface ListProps {
  label: string;
  testId: string;
  // A list that can grow long (every tag of years) scrolls inside its box.
  scrolls?: boolean;
  children: ComponentChildren;
}

// A settings section's list of the diary's own things (tags, templates), one row each, in a box.
export function SettingsList({ label, testId, scrolls = false, children }: ListProps) {
  return (
    <ul
      role="list"
      aria-label={label}
      data-testid={testId}
      style={{
        listStyle: 'none',
        border: '1px solid var(--border-light)',
        borderRadius: 'var(--radius)',
        ...(scrolls ? { maxHeight: '320px', overflowY: 'auto' } : {}),
      }}
    >
      {children}
    </ul>
  );
}

// One row: its name, then whatever the row shows and offers beside it.
export function SettingsListRow({ name, first, children }: { name: string; first: boolean; children: ComponentChildren }) {
  return (
    <li
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: '8px',
        padding: '8px 12px',
        borderTop: first ? 'none' : '1px solid var(--border-light)',
      }}
    >
      <span style={{ flex: 1, minWidth: 0, overflowWrap: 'anywhere', fontSize: '14px' }}>{name}</span>
      {children}
    </li>
  );
}

// A row's buttons; the one that deletes in the danger colour.
export const rowButton = {
  padding: '4px 10px',
  borderRadius: 'var(--radius-sm)',
  border: '1px solid var(--border)',
  background: 'var(--bg-primary)',
  color: 'var(--text-primary)',
  fontSize: '13px',
  cursor: 'pointer',
} as const;
export const rowDeleteButton = { ...rowButton, color: 'var(--danger-text)' } as const;
