import { ChevronDown } from '../icons';
import { selectChevron, selectField } from '../styles';
import type { EntryTemplate } from '../types';

interface Props {
  templates: EntryTemplate[];
  onPick: (template: EntryTemplate) => void;
}

// The menu beside a new entry's title: choosing a template fills the entry from it.
export function TemplatePicker({ templates, onPick }: Props) {
  return (
    <div style={{ position: 'relative', flex: 'none' }}>
      <select
        aria-label="模板"
        data-testid="template-picker"
        value=""
        onChange={(event) => {
          const chosen = templates.find((template) => template.id === event.currentTarget.value);
          event.currentTarget.value = '';
          if (chosen) {
            onPick(chosen);
          }
        }}
        style={{
          ...selectField,
          height: '100%',
          padding: '10px 34px 10px 12px',
          borderRadius: '8px',
          border: '1px solid var(--control-border)',
          background: 'var(--bg-secondary)',
          color: 'var(--text-primary)',
          fontSize: '14px',
        }}
      >
        <option value="">模板</option>
        {templates.map((template) => (
          <option key={template.id} value={template.id}>
            {template.name}
          </option>
        ))}
      </select>
      <ChevronDown size={16} aria-hidden="true" style={selectChevron} />
    </div>
  );
}
