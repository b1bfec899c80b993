import type { ComponentChildren } from 'preact';

// Dims the whole window and centres a dialog above it; clicks around the dialog do nothing.
export function Overlay({ layer, children }: { layer: number; children: ComponentChildren }) {
  return (
    <div
      style={{
        position: 'fixed',
        inset: 0,
        background: 'rgba(0,0,0,0.4)',
        zIndex: layer,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
      }}
    >
      {children}
    </div>
  );
}

// The box every dialog draws above the overlay; each adds its own size. Text made larger never
// pushes it past the window's edges: it scrolls instead.
export const dialogBox = {
  maxWidth: 'calc(100vw - 32px)',
  maxHeight: 'calc(100vh - 32px)',
  overflowY: 'auto' as const,
  background: 'var(--bg-primary)',
  borderRadius: '16px',
  padding: '24px',
  border: '1px solid var(--border)',
};

interface FooterProps {
  onCancel: () => void;
  onConfirm: () => void;
  confirmLabel: string;
  confirmColour: string;
  gapAbove: number;
  // While the dialog cannot be left or its action cannot be taken yet.
  cancelDisabled?: boolean;
  confirmDisabled?: boolean;
}

// A button that cannot be pressed looks faded and keeps the ordinary cursor.
const pressable = (disabled: boolean) =>
  disabled ? { cursor: 'default', opacity: 0.6 } : { cursor: 'pointer', opacity: 1 };

// "取消" and the dialog's own action, at the right.
export function DialogFooter(props: FooterProps) {
  const { onCancel, onConfirm, confirmLabel, confirmColour, gapAbove } = props;
  const { cancelDisabled = false, confirmDisabled = false } = props;
  const button = { padding: '8px 20px', borderRadius: '8px' };
  return (
    <div style={{ display: 'flex', justifyContent: 'flex-end', gap: '8px', marginTop: `${gapAbove}px` }}>
      <button
        type="button"
        data-testid="dialog-cancel"
        disabled={cancelDisabled}
        onClick={onCancel}
        style={{
          ...button,
          ...pressable(cancelDisabled),
          border: '1px solid var(--border)',
          background: 'transparent',
          color: 'var(--text-primary)',
        }}
      >
        取消
      </button>
      <button
        type="button"
        data-testid="dialog-confirm"
        disabled={confirmDisabled}
        onClick={onConfirm}
        style={{
          ...button,
          ...pressable(confirmDisabled),
          border: 'none',
          background: confirmColour,
          color: '#fff',
          fontWeight: 600,
        }}
      >
        {confirmLabel}
      </button>
    </div>
  );
}
