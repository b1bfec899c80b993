import { useEffect, useId, useRef, useState } from 'preact/hooks';
import { errorText, importFrom, previewImport } from '../commands';
import { useDialogFocus } from '../dialog_focus';
import { ChevronDown } from '../icons';
import {
  JOURNAL_FORMATS,
  entriesLine,
  formatLine,
  formatName,
  importedLine,
  moreLine,
  photosLine,
  skippedLine,
  skippedShown,
} from '../journal_words';
import { reportError } from '../store';
import { mutedLine, selectChevron, selectField, settingsField } from '../styles';
import type { JournalFormat, JournalImported, JournalPreview, SkippedItem } from '../types';
import { Announcement } from './Announcement';
import { DialogFooter, Overlay, dialogBox } from './Overlay';

// Where the sheet is: reading the journal (again, after another format was chosen), showing what
// it holds or why it cannot be read, importing it, and what the import did or why it could not.
type Stage =
  | { step: 'reading' }
  | { step: 'unreadable'; reason: string }
  | { step: 'read'; preview: JournalPreview }
  | { step: 'importing'; preview: JournalPreview }
  | { step: 'refused'; preview: JournalPreview; reason: string }
  | { step: 'imported'; preview: JournalPreview; result: JournalImported };

interface Props {
  path: string;
  onClose: () => void;
  // Called after the import, whether or not it succeeded: it may have made a backup first.
  onSettled: () => void;
}

function Busy({ text }: { text: string }) {
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: '6px' }}>
      <span style={mutedLine}>{text}</span>
      <div
        role="progressbar"
        aria-label={text}
        aria-busy="true"
        style={{ height: '6px', borderRadius: '3px', background: 'var(--bg-secondary)', overflow: 'hidden' }}
      >
        <div class="progress-sweep" />
      </div>
    </div>
  );
}


const reasonStyle = { fontSize: '13px', color: 'var(--danger-text)', overflowWrap: 'anywhere' } as const;

// The list scrolls when it is long, and takes the focus so that the keyboard can scroll it too.
function SkippedList({ heading, skipped }: { heading: string; skipped: SkippedItem[] }) {
  const headingId = useId();
  const { shown, more } = skippedShown(skipped);
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: '6px' }}>
      <span id={headingId} style={mutedLine}>
        {heading}
      </span>
      <ul
        tabIndex={0}
        aria-labelledby={headingId}
        data-testid="journal-skipped"
        style={{
          maxHeight: '160px',
          overflowY: 'auto',
          listStyle: 'none',
          padding: '8px 10px',
          borderRadius: 'var(--radius)',
          border: '1px solid var(--border)',
          background: 'var(--bg-secondary)',
          fontSize: '13px',
          overflowWrap: 'anywhere',
        }}
      >
        {shown.map((item, index) => (
          <li key={index}>{skippedLine(item)}</li>
        ))}
        {more > 0 && <li style={{ color: 'var(--text-secondary)' }}>{moreLine(more)}</li>}
      </ul>
    </div>
  );
}

// Another journal's export, read before anything changes: what it holds in words, the format to
// read it as, and then the import itself. Escape and "取消" close it, except while it imports.
export function JournalImportSheet({ path, onClose, onSettled }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const close = useRef<HTMLButtonElement>(null);
  const headingId = useId();
  const summaryId = useId();
  const [stage, setStage] = useState<Stage>({ step: 'reading' });
  // The format the person chose; until then the one the files show.
  const [chosen, setChosen] = useState<JournalFormat>();
  // Only the answer to the latest reading counts, and none once the sheet is closed.
  const reading = useRef(0);

  const importing = stage.step === 'importing';
  useDialogFocus(box, {
    initial: (element) => element.querySelector<HTMLElement>('[data-testid="dialog-cancel"]'),
    onEscape: importing ? undefined : onClose,
  });

  const read = (format: JournalFormat | undefined) => {
    const asked = ++reading.current;
    setStage({ step: 'reading' });
    previewImport(path, format).then(
      (preview) => asked === reading.current && setStage({ step: 'read', preview }),
      (reason) => {
        if (asked === reading.current) {
          setStage({ step: 'unreadable', reason: errorText(reason) });
          reportError(reason);
        }
      },
    );
  };

  useEffect(() => {
    read(undefined);
    return () => {
      reading.current += 1;
    };
  }, []);

  useEffect(() => {
    if (stage.step === 'imported') {
      close.current?.focus();
    }
  }, [stage.step]);

  const choose = (format: JournalFormat) => {
    setChosen(format);
    read(format);
  };

  const start = (preview: JournalPreview) => {
    // The buttons are about to be disabled; the focus waits on the sheet rather than falling out.
    box.current?.focus();
    setStage({ step: 'importing', preview });
    importFrom(path, preview.format)
      .then(
        (result) => setStage({ step: 'imported', preview, result }),
        (reason) => {
          setStage({ step: 'refused', preview, reason: errorText(reason) });
          reportError(reason);
        },
      )
      .finally(onSettled);
  };

  const preview = 'preview' in stage ? stage.preview : undefined;
  const shownFormat = preview?.format ?? chosen;
  const done = stage.step === 'imported';
  const skipped = done ? stage.result.skipped : (preview?.skipped ?? []);
  const importable = preview !== undefined && preview.entries > 0 && (stage.step === 'read' || stage.step === 'refused');

  return (
    <Overlay layer={200}>
      <div
        ref={box}
        tabIndex={-1}
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        aria-describedby={summaryId}
        aria-busy={stage.step === 'reading' || importing}
        data-testid="journal-import"
        style={{
          ...dialogBox,
          width: '440px',
          boxShadow: 'var(--shadow-lg)',
          display: 'flex',
          flexDirection: 'column',
          gap: '14px',
        }}
      >
        <h2 id={headingId} style={{ fontSize: '17px', fontWeight: 700 }}>
          从其他日记导入
        </h2>
        <p style={{ ...mutedLine, overflowWrap: 'anywhere' }} data-testid="journal-path">
          {path}
        </p>
        <label style={{ display: 'flex', flexDirection: 'column', gap: '6px' }}>
          <span style={mutedLine}>格式</span>
          <div style={{ position: 'relative' }}>
            <select
              data-testid="journal-format"
              value={shownFormat ?? ''}
              disabled={importing || done}
              onChange={(event) => choose(event.currentTarget.value as JournalFormat)}
              style={{ ...settingsField, ...selectField, opacity: importing || done ? 0.6 : 1 }}
            >
              {shownFormat === undefined && (
                <option value="" disabled>
                  请选择格式
                </option>
              )}
              {JOURNAL_FORMATS.map((format) => (
                <option key={format} value={format}>
                  {formatName(format)}
                </option>
              ))}
            </select>
            <ChevronDown size={16} aria-hidden="true" style={selectChevron} />
          </div>
        </label>
        <div id={summaryId} data-testid="journal-summary" style={{ display: 'flex', flexDirection: 'column', gap: '2px' }}>
          {stage.step === 'reading' && <Busy text="正在读取…" />}
          {stage.step === 'unreadable' && <p style={reasonStyle}>{stage.reason}</p>}
          {preview && (
            <>
              <p>{formatLine(preview.format, chosen !== undefined)}</p>
              <p>{entriesLine(preview)}</p>
              {preview.entries > 0 && <p>{photosLine(preview.photos)}</p>}
            </>
          )}
        </div>
        {skipped.length > 0 && (
          <SkippedList
            heading={done ? '以下内容没有导入或有改变：' : '以下内容不会导入或会有改变：'}
            skipped={skipped}
          />
        )}
        {importing && <Busy text="正在导入…" />}
        {stage.step === 'refused' && <p style={reasonStyle}>{stage.reason}</p>}
        {done && (
          <p style={{ fontWeight: 600 }} data-testid="journal-imported">
            {importedLine(stage.result)}
          </p>
        )}
        <Announcement text={done ? importedLine(stage.result) : ''} />
        {done ? (
          <div style={{ display: 'flex', justifyContent: 'flex-end', marginTop: '6px' }}>
            <button
              ref={close}
              type="button"
              data-testid="journal-close"
              onClick={onClose}
              style={{
                padding: '8px 20px',
                borderRadius: '8px',
                border: 'none',
                background: 'var(--accent)',
                color: '#fff',
                fontWeight: 600,
                cursor: 'pointer',
              }}
            >
              关闭
            </button>
          </div>
        ) : (
          <DialogFooter
            onCancel={onClose}
            onConfirm={() => preview && start(preview)}
            confirmLabel="导入"
            confirmColour="var(--accent)"
            gapAbove={6}
            cancelDisabled={importing}
            confirmDisabled={!importable}
          />
        )}
      </div>
    </Overlay>
  );
}
