import { useId, useRef } from 'preact/hooks';
import { useDialogFocus } from '../dialog_focus';
import { DialogFooter, Overlay, dialogBox } from './Overlay';

interface Props {
  title: string;
  text: string;
  confirmLabel: string;
  onConfirm: () => void;
  onCancel: () => void;
}

// Asks before something that cannot be undone. Escape and "取消" close it; keyboard users start
// on "取消", the harmless choice.
export function ConfirmDialog({ title, text, confirmLabel, onConfirm, onCancel }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const textId = useId();
  useDialogFocus(box, {
    initial: (element) => element.querySelector<HTMLElement>('[data-testid="dialog-cancel"]'),
    onEscape: onCancel,
  });

  return (
    <Overlay layer={200}>
      <div
        ref={box}
        tabIndex={-1}
        role="alertdialog"
        aria-modal="true"
        aria-label={title}
        aria-describedby={textId}
        style={{ ...dialogBox, width: '360px', boxShadow: 'var(--shadow-lg)' }}
      >
        <h2 style={{ fontSize: '17px', fontWeight: 700, marginBottom: '8px' }}>{title}</h2>
        <p id={textId} style={{ fontSize: '14px', color: 'var(--text-secondary)' }}>
          {text}
        </p>
        <DialogFooter
          onCancel={onCancel}
          onConfirm={onConfirm}
          confirmLabel={confirmLabel}
          confirmColour="var(--danger-fill)"
          gapAbove={20}
        />
      </div>
    </Overlay>
  );
}
