import type { ComponentChildren } from 'preact';
import type { SettingsSection } from './SettingsNav';

// Where the section list's jump leaves a heading: below the list, which stays at the top.
const BELOW_SECTION_LIST = '64px';

interface Props {
  section: SettingsSection;
  children: ComponentChildren;
}

// One section of the settings page: a landmark named by its heading, which takes the focus when
// the section list jumps to it.
export function SettingsGroup({ section, children }: Props) {
  const { title, headingId } = section;
  return (
    <section aria-labelledby={headingId} style={{ display: 'flex', flexDirection: 'column', gap: '16px' }}>
      <h2
        id={headingId}
        tabIndex={-1}
        style={{ fontSize: '16px', fontWeight: 600, color: 'var(--text-primary)', scrollMarginTop: BELOW_SECTION_LIST }}
      >
        {title}
      </h2>
      {children}
    </section>
  );
}
