// The full-width accent button of the lock screen and the settings page.
export const accentButton = {
  width: '100%',
  padding: '12px',
  borderRadius: '8px',
  border: 'none',
  background: 'var(--accent)',
  color: '#fff',
  fontSize: '15px',
  fontWeight: 600,
  cursor: 'pointer',
} as const;

// The wide buttons of the settings page below the save button; each adds its own colours.
export const wideButton = {
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
  gap: '8px',
  padding: '12px',
  borderRadius: '8px',
  cursor: 'pointer',
  fontSize: '14px',
} as const;

// The quiet colours of those buttons, for everything but the one that deletes.
export const plainWideButton = {
  ...wideButton,
  border: '1px solid var(--border)',
  background: 'var(--bg-secondary)',
  color: 'var(--text-primary)',
} as const;

// A short line of secondary text: a heading within a page, or a note where content would be.
export const mutedLine = { fontSize: '13px', color: 'var(--text-secondary)' } as const;

// The editor's formatting row; its place is kept with the same box before the row arrives.
export const formatRow = {
  display: 'flex',
  alignItems: 'center',
  gap: '2px',
  minHeight: '32px',
  marginBottom: '-6px',
} as const;

// An icon alone as a button: no box of its own, the icon's colour from the surrounding text.
export const iconButton = {
  display: 'flex',
  padding: 0,
  border: 'none',
  borderRadius: '4px',
  background: 'transparent',
  color: 'inherit',
  cursor: 'pointer',
} as const;

// A text or number field of the settings page.
export const settingsField = {
  width: '100%',
  padding: '10px',
  borderRadius: '8px',
  border: '1px solid var(--control-border)',
  background: 'var(--bg-secondary)',
  color: 'var(--text-primary)',
  fontSize: '14px',
} as const;

// The web view draws a select in the system's own colours, which the dark appearance makes
// unreadable; drawn as the page's other fields instead, with the set's chevron in place of its own.
export const selectField = { appearance: 'none', paddingRight: '34px', cursor: 'pointer' } as const;
export const selectChevron = {
  position: 'absolute',
  right: '12px',
  top: '50%',
  transform: 'translateY(-50%)',
  color: 'var(--text-secondary)',
  pointerEvents: 'none',
} as const;
