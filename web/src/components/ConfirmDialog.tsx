import { useEffect, useRef } from 'preact/hooks';
import { DialogFooter, Overlay, dialogBox } from './Overlay';

interface Props {
  title: string;
  text: string;
  confirmLabel: string;
  onConfirm: () => void;
  onCancel: () => void;
}

// Asks before something that cannot be undone. Escape and "取消" close it.
export function ConfirmDialog({ title, text, confirmLabel, onConfirm, onCancel }: Props) {
  const box = useRef<HTMLDivElement>(null);

  // Keyboard users start on "取消", the harmless choice, and go back to whatever opened the
  // dialog once it closes, if that is still on the page.
  useEffect(() => {
    const opener = document.activeElement;
    box.current?.querySelector('button')?.focus();
    return () => {
      if (opener instanceof HTMLElement && opener.isConnected) {
        opener.focus();
      }
    };
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        onCancel();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onCancel]);

  return (
    <Overlay layer={200}>
      <div
        ref={box}
        role="alertdialog"
        aria-label={title}
        style={{ ...dialogBox, width: '360px', boxShadow: 'var(--shadow-lg)' }}
      >
        <h2 style={{ fontSize: '17px', fontWeight: 700, marginBottom: '8px' }}>{title}</h2>
        <p style={{ fontSize: '14px', color: 'var(--text-secondary)' }}>{text}</p>
        <DialogFooter
          onCancel={onCancel}
          onConfirm={onConfirm}
          confirmLabel={confirmLabel}
          confirmColour="#ff3b30"
          gapAbove={20}
        />
      </div>
    </Overlay>
  );
}
