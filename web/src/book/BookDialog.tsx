import { useEffect, useId, useRef, useState } from 'preact/hooks';
import { cancelPdfBook, choosePdfDestination, errorText, exportPdfBook, getEncryption } from '../commands';
import { Announcement } from '../components/Announcement';
import { DialogFooter, Overlay, dialogBox } from '../components/Overlay';
import { useDialogFocus } from '../dialog_focus';
import { localToday } from '../entry_form';
import { ChevronDown } from '../icons';
import { reportError } from '../store';
import { mutedLine, selectChevron, selectField, settingsField } from '../styles';
import type { Paper } from './book_request';
import { PAPERS, RANGE_CHOICES, madeLine, progressLine, rangeOf, type RangeChoice } from './book_words';

// The window tells the page how far the book's layout has come.
const PROGRESS_EVENT = 'quillnest-book-progress';

type Stage =
  | { step: 'asking' }
  | { step: 'making'; done: number; total: number }
  | { step: 'made'; pages: number; entries: number }
  | { step: 'refused'; reason: string };

function Choice<T extends string>(props: {
  label: string;
  value: T;
  choices: { value: T; label: string }[];
  disabled: boolean;
  onChange: (value: T) => void;
  testId: string;
}) {
  return (
    <label style={{ display: 'flex', flexDirection: 'column', gap: '6px' }}>
      <span style={mutedLine}>{props.label}</span>
      <div style={{ position: 'relative' }}>
        <select
          data-testid={props.testId}
          value={props.value}
          disabled={props.disabled}
          onChange={(event) => props.onChange(event.currentTarget.value as T)}
          style={{ ...settingsField, ...selectField, opacity: props.disabled ? 0.6 : 1 }}
        >
          {props.choices.map((choice) => (
            <option key={choice.value} value={choice.value}>
              {choice.label}
            </option>
          ))}
        </select>
        <ChevronDown size={16} aria-hidden="true" style={selectChevron} />
      </div>
    </label>
  );
}

// "导出PDF": a range of days (and one tag, if wanted) on a paper size, made into a book by the
// window while the rest of the page stays usable; it can be cancelled while it is made.
export function BookDialog({ onClose }: { onClose: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  const headingId = useId();
  const [range, setRange] = useState<RangeChoice>('this-year');
  const [custom, setCustom] = useState({ from: '', to: '' });
  const [tag, setTag] = useState('');
  const [paper, setPaper] = useState<Paper>('A4');
  const [sealed, setSealed] = useState(false);
  const [stage, setStage] = useState<Stage>({ step: 'asking' });
  const making = stage.step === 'making';

  useDialogFocus(box, {
    initial: (element) => element.querySelector<HTMLElement>('select'),
    onEscape: making ? undefined : onClose,
  });

  useEffect(() => {
    getEncryption().then((state) => setSealed(state.enabled), () => undefined);
  }, []);

  useEffect(() => {
    const onProgress = (event: Event) => {
      const { done, total } = (event as CustomEvent<{ done: number; total: number }>).detail;
      setStage((current) => (current.step === 'making' ? { step: 'making', done, total } : current));
    };
    window.addEventListener(PROGRESS_EVENT, onProgress);
    return () => window.removeEventListener(PROGRESS_EVENT, onProgress);
  }, []);

  const start = async () => {
    const chosen = await choosePdfDestination();
    if (!chosen) {
      return;
    }
    box.current?.focus();
    setStage({ step: 'making', done: 0, total: 0 });
    const days = chosen.from || chosen.to ? { from: chosen.from, to: chosen.to } : rangeOf(range, localToday(), custom);
    const request = { path: chosen.path, paper, ...days, ...(tag.trim() ? { tag: tag.trim() } : {}) };
    try {
      const made = await exportPdfBook(request);
      setStage(made ? { step: 'made', ...made } : { step: 'asking' });
    } catch (reason) {
      setStage({ step: 'refused', reason: errorText(reason) });
      reportError(reason);
    }
  };

  const customRange = range === 'custom';
  const backwards = customRange && custom.from !== '' && custom.to !== '' && custom.from > custom.to;
  const status =
    stage.step === 'making' ? progressLine(stage.done, stage.total) : stage.step === 'made' ? madeLine(stage) : '';

  return (
    <Overlay layer={200}>
      <div
        ref={box}
        tabIndex={-1}
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        aria-busy={making}
        data-testid="pdf-book"
        style={{ ...dialogBox, width: '400px', boxShadow: 'var(--shadow-lg)', display: 'flex', flexDirection: 'column', gap: '14px' }}
      >
        <h2 id={headingId} style={{ fontSize: '17px', fontWeight: 700 }}>
          导出PDF
        </h2>
        <Choice label="范围" value={range} choices={RANGE_CHOICES} disabled={making} onChange={setRange} testId="pdf-range" />
        {customRange && (
          <div style={{ display: 'flex', gap: '10px' }}>
            {(['from', 'to'] as const).map((end) => (
              <label key={end} style={{ flex: 1, display: 'flex', flexDirection: 'column', gap: '6px' }}>
                <span style={mutedLine}>{end === 'from' ? '从' : '到'}</span>
                <input
                  type="date"
                  data-testid={`pdf-${end}`}
                  value={custom[end]}
                  disabled={making}
                  onInput={(event) => setCustom({ ...custom, [end]: event.currentTarget.value })}
                  style={settingsField}
                />
              </label>
            ))}
          </div>
        )}
        <label style={{ display: 'flex', flexDirection: 'column', gap: '6px' }}>
          <span style={mutedLine}>只含一个标签（可不填）</span>
          <input
            type="text"
            data-testid="pdf-tag"
            value={tag}
            disabled={making}
            onInput={(event) => setTag(event.currentTarget.value)}
            style={settingsField}
          />
        </label>
        <Choice label="纸张" value={paper} choices={PAPERS} disabled={making} onChange={setPaper} testId="pdf-paper" />
        {sealed && (
          <p style={{ fontSize: '13px' }} data-testid="pdf-plain-warning">
            日记已加密，但PDF中的日记是未加密的文字，请妥善保管这个文件。
          </p>
        )}
        {backwards && <p style={{ fontSize: '13px', color: 'var(--danger-text)' }}>开始日期晚于结束日期</p>}
        {making && (
          <div
            role="progressbar"
            aria-label="正在导出PDF"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={stage.total > 0 ? Math.floor((stage.done * 100) / stage.total) : undefined}
            style={{ height: '6px', borderRadius: '3px', background: 'var(--bg-secondary)', overflow: 'hidden' }}
          >
            {stage.total > 0 ? (
              <div style={{ height: '100%', width: `${(stage.done * 100) / stage.total}%`, background: 'var(--accent)' }} />
            ) : (
              <div class="progress-sweep" />
            )}
          </div>
        )}
        {status && (
          <p style={stage.step === 'made' ? { fontWeight: 600 } : mutedLine} data-testid="pdf-status">
            {status}
          </p>
        )}
        {stage.step === 'refused' && <p style={{ fontSize: '13px', color: 'var(--danger-text)', overflowWrap: 'anywhere' }}>{stage.reason}</p>}
        <Announcement text={stage.step === 'made' ? madeLine(stage) : ''} />
        <DialogFooter
          onCancel={making ? () => void cancelPdfBook().catch(reportError) : onClose}
          onConfirm={() => void start().catch(reportError)}
          confirmLabel={stage.step === 'made' ? '再导出' : '导出'}
          confirmColour="var(--accent)"
          gapAbove={6}
          confirmDisabled={making || backwards}
        />
      </div>
    </Overlay>
  );
}
