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
}

// "取消" and the dialog's own action, at the right.
export function DialogFooter({ onCancel, onConfirm, confirmLabel, confirmColour, gapAbove }: FooterProps) {
  const button = { padding: '8px 20px', borderRadius: '8px', cursor: 'pointer' };
  return (
    <div style={{ display: 'flex', justifyContent: 'flex-end', gap: '8px', marginTop: `${gapAbove}px` }}>
      <button
        type="button"
        data-testid="dialog-cancel"
        onClick={onCancel}
        style={{
          ...button,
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
        onClick={onConfirm}
        style={{ ...button, border: 'none', background: confirmColour, color: '#fff', fontWeight: 600 }}
      >
        {confirmLabel}
      </button>
    </div>
  );
}
