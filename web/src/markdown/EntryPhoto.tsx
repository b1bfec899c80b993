import { useRef, useState } from 'preact/hooks';
import { useDialogFocus } from '../dialog_focus';
import { X } from '../icons';
import { Overlay } from '../components/Overlay';
import { photoAddress } from '../photos';
import { usePhotoArrival } from '../sync_events';

interface Props {
  id: string;
  // What the entry's text says of the photo, its name for screen readers.
  alt: string;
}

// A photo an entry shows at the width of the pane, never wider than itself. A click or Enter
// opens it large over the window; a photo that cannot be shown (gone, or damaged) leaves a grey
// place with words instead, until a sync brings it: after each background sync the photo is
// tried again out of sight, and shown once it loads.
export function EntryPhoto({ id, alt }: Props) {
  const [broken, setBroken] = useState(false);
  const [large, setLarge] = useState(false);
  usePhotoArrival(photoAddress(id), broken, () => setBroken(false));
  if (broken) {
    return (
      <span
        role="img"
        aria-label={alt ? `${alt}：图片不可用` : '图片不可用'}
        style={{
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          width: '100%',
          maxWidth: '320px',
          height: '120px',
          margin: '4px 0',
          borderRadius: '12px',
          border: '1px solid var(--border)',
          background: 'var(--bg-secondary)',
          color: 'var(--text-secondary)',
          fontSize: '13px',
        }}
      >
        图片不可用
      </span>
    );
  }
  return (
    <>
      <button
        type="button"
        class="entry-photo"
        aria-label={alt || '图片'}
        aria-haspopup="dialog"
        onClick={() => setLarge(true)}
        style={{
          display: 'block',
          maxWidth: '100%',
          margin: '4px 0',
          padding: 0,
          border: 'none',
          borderRadius: '12px',
          background: 'none',
          cursor: 'zoom-in',
        }}
      >
        <img
          src={photoAddress(id)}
          alt={alt}
          onError={() => setBroken(true)}
          style={{ display: 'block', maxWidth: '100%', height: 'auto', borderRadius: '12px' }}
        />
      </button>
      {large && <PhotoViewer id={id} alt={alt} onClose={() => setLarge(false)} />}
    </>
  );
}

// The photo as large as the window allows; Escape, the close button or a click anywhere closes
// it, and focus goes back to the photo in the entry.
function PhotoViewer({ id, alt, onClose }: { id: string; alt: string; onClose: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  useDialogFocus(box, {
    initial: (element) => element.querySelector<HTMLElement>('button'),
    onEscape: onClose,
  });
  return (
    <Overlay layer={250}>
      <div
        ref={box}
        role="dialog"
        aria-modal="true"
        aria-label={alt || '图片'}
        tabIndex={-1}
        onClick={onClose}
        style={{ position: 'relative', maxWidth: 'calc(100vw - 48px)', maxHeight: 'calc(100vh - 48px)' }}
      >
        <img
          src={photoAddress(id)}
          alt={alt}
          style={{
            display: 'block',
            maxWidth: 'calc(100vw - 48px)',
            maxHeight: 'calc(100vh - 48px)',
            borderRadius: '12px',
            boxShadow: 'var(--shadow-lg)',
          }}
        />
        <button
          type="button"
          aria-label="关闭"
          onClick={onClose}
          style={{
            position: 'absolute',
            top: '8px',
            right: '8px',
            display: 'flex',
            padding: '6px',
            border: 'none',
            borderRadius: '50%',
            background: 'rgba(0,0,0,0.55)',
            color: '#fff',
            cursor: 'pointer',
          }}
        >
          <X size={18} aria-hidden="true" />
        </button>
      </div>
    </Overlay>
  );
}
