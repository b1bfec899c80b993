import { BACKUPS_HEADING } from './BackupList';

// The settings page's sections, in their order, for the list that jumps between them and for the
// sections themselves.
export const SETTINGS_SECTIONS = {
  general: { title: '常规', headingId: 'settings-general' },
  writing: { title: '写作', headingId: 'settings-writing' },
  templates: { title: '模板', headingId: 'settings-templates' },
  backups: { title: '备份与恢复', headingId: BACKUPS_HEADING },
  tags: { title: '标签', headingId: 'settings-tags' },
  transfer: { title: '导入与导出', headingId: 'settings-transfer' },
  sync: { title: '同步', headingId: 'sync-heading' },
  privacy: { title: '隐私与加密', headingId: 'settings-privacy' },
} as const;

export type SettingsSection = (typeof SETTINGS_SECTIONS)[keyof typeof SETTINGS_SECTIONS];

// Moves to a section: its heading to the top, below this list, and the focus onto it, so that the
// next Tab reaches the section's first control.
function jump(headingId: string): void {
  const heading = document.getElementById(headingId);
  if (!heading) {
    return;
  }
  const still = window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? true;
  heading.scrollIntoView({ block: 'start', behavior: still ? 'auto' : 'smooth' });
  heading.focus({ preventScroll: true });
}

// The list of the page's sections, kept at the top of the page as it scrolls.
export function SettingsNav() {
  return (
    <nav
      aria-label="设置分区"
      style={{
        position: 'sticky',
        top: 0,
        zIndex: 1,
        marginBottom: '20px',
        padding: '12px 0',
        background: 'var(--bg-primary)',
        borderBottom: '1px solid var(--border-light)',
      }}
    >
      <ul role="list" style={{ listStyle: 'none', display: 'flex', flexWrap: 'wrap', gap: '8px' }}>
        {Object.values(SETTINGS_SECTIONS).map((section) => (
          <li key={section.headingId}>
            <a
              href={`#${section.headingId}`}
              onClick={(event) => {
                event.preventDefault();
                jump(section.headingId);
              }}
              style={{
                display: 'inline-block',
                padding: '6px 12px',
                borderRadius: 'var(--radius)',
                border: '1px solid var(--border)',
                background: 'var(--bg-secondary)',
                color: 'var(--text-primary)',
                fontSize: '13px',
                textDecoration: 'none',
              }}
            >
              {section.title}
            </a>
          </li>
        ))}
      </ul>
    </nav>
  );
}
