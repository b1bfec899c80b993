import type { ComponentChildren } from 'preact';
import { useId } from 'preact/hooks';
import { mutedLine } from '../styles';

interface Props {
  on: boolean;
  disabled?: boolean;
  // The element whose text names the switch.
  labelledBy: string;
  testId: string;
  onToggle: () => void;
}

// An on/off switch of the settings page, named by the line of text beside it.
export function Switch({ on, disabled = false, labelledBy, testId, onToggle }: Props) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-labelledby={labelledBy}
      data-testid={testId}
      disabled={disabled}
      onClick={onToggle}
      style={{
        position: 'relative',
        flex: 'none',
        width: '44px',
        height: '26px',
        borderRadius: '13px',
        border: 'none',
        padding: 0,
        background: on ? 'var(--accent)' : 'var(--control-border)',
        opacity: disabled ? 0.5 : 1,
        cursor: disabled ? 'default' : 'pointer',
        transition: 'background 0.2s',
      }}
    >
      <span
        style={{
          position: 'absolute',
          top: '3px',
          left: on ? '21px' : '3px',
          width: '20px',
          height: '20px',
          borderRadius: '50%',
          background: '#fff',
          boxShadow: '0 1px 3px rgba(0,0,0,0.3)',
          transition: 'left 0.2s',
        }}
      />
    </button>
  );
}

interface RowProps {
  title: string;
  detail: string;
  on: boolean;
  disabled?: boolean;
  testId: string;
  onToggle: () => void;
  // What stands between the words and the switch (the reminder's time).
  children?: ComponentChildren;
}

// A line of the settings page that a switch turns on and off: its name, a sentence of what it
// does, and the switch the name labels.
export function SwitchRow({ title, detail, on, disabled = false, testId, onToggle, children }: RowProps) {
  const label = useId();
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: '12px' }}>
      <div style={{ flex: 1 }}>
        <div id={label} style={{ fontSize: '14px' }}>
          {title}
        </div>
        <div style={{ ...mutedLine, marginTop: '2px' }}>{detail}</div>
      </div>
      {children}
      <Switch on={on} disabled={disabled} labelledBy={label} testId={testId} onToggle={onToggle} />
    </div>
  );
}
