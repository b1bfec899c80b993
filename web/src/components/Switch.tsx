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
