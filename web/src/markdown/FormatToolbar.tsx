import type { RefObject } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { Bold, Code, Eye, Heading2, Italic, Link, List, Quote, type LucideIcon } from '../icons';
import { rovingTarget } from '../roving';
import { formatRow, iconButton } from '../styles';
import { formatEdit, type FormatKind } from './format';

interface Props {
  field: RefObject<HTMLTextAreaElement>;
  preview: boolean;
  onPreview: (preview: boolean) => void;
}

interface Tool {
  kind: FormatKind;
  label: string;
  key?: string;
  Icon: LucideIcon;
}

const tools: Tool[] = [
  { kind: 'bold', label: '加粗', key: 'b', Icon: Bold },
  { kind: 'italic', label: '斜体', key: 'i', Icon: Italic },
  { kind: 'heading', label: '标题', Icon: Heading2 },
  { kind: 'list', label: '列表', Icon: List },
  { kind: 'quote', label: '引用', Icon: Quote },
  { kind: 'link', label: '链接', key: 'k', Icon: Link },
  { kind: 'code', label: '代码', Icon: Code },
];

// Hands the change to the browser's own editing, so that it joins the undo stack and raises the
// input event the form listens to; where that editing is missing, the text is set directly.
function applyFormat(field: HTMLTextAreaElement, kind: FormatKind): void {
  const edit = formatEdit(kind, field.value, field.selectionStart, field.selectionEnd);
  field.focus();
  field.setSelectionRange(edit.from, edit.to);
  const inserted = typeof document.execCommand === 'function' && document.execCommand('insertText', false, edit.text);
  if (!inserted) {
    field.setRangeText(edit.text, edit.from, edit.to, 'end');
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }
  field.setSelectionRange(edit.selectFrom, edit.selectTo);
}

function toolButton(active: boolean) {
  return {
    ...iconButton,
    width: '32px',
    height: '32px',
    alignItems: 'center',
    justifyContent: 'center',
    borderRadius: 'var(--radius-sm)',
    color: active ? '#fff' : 'var(--text-secondary)',
    background: active ? 'var(--accent)' : 'transparent',
  };
}

// The formatting buttons above the text. The row is one tab stop moved with the arrow keys; the
// buttons and their shortcuts leave the text alone while an input method is composing, so a
// word half typed in pinyin is never cut.
export function FormatToolbar({ field, preview, onPreview }: Props) {
  const [stop, setStop] = useState(0);
  const row = useRef<HTMLDivElement>(null);
  const composing = useRef(false);

  useEffect(() => {
    const text = field.current;
    if (!text) {
      return;
    }
    const started = () => {
      composing.current = true;
    };
    const ended = () => {
      composing.current = false;
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (!event.ctrlKey || event.altKey || event.shiftKey || event.metaKey) {
        return;
      }
      const tool = tools.find((candidate) => candidate.key === event.key.toLowerCase());
      if (!tool || event.isComposing || composing.current) {
        return;
      }
      event.preventDefault();
      applyFormat(text, tool.kind);
    };
    text.addEventListener('compositionstart', started);
    text.addEventListener('compositionend', ended);
    text.addEventListener('keydown', onKeyDown);
    return () => {
      text.removeEventListener('compositionstart', started);
      text.removeEventListener('compositionend', ended);
      text.removeEventListener('keydown', onKeyDown);
    };
  }, [field]);

  const count = tools.length + 1;
  const onKeyDown = (event: KeyboardEvent, index: number) => {
    const next = rovingTarget(event.key, index, count);
    if (next === undefined) {
      return;
    }
    event.preventDefault();
    setStop(next);
    row.current?.querySelectorAll<HTMLElement>('button')[next]?.focus();
  };
  const use = (tool: Tool) => {
    if (!preview && !composing.current && field.current) {
      applyFormat(field.current, tool.kind);
    }
  };

  return (
    <div
      ref={row}
      role="toolbar"
      aria-label="格式"
      style={formatRow}
    >
      {tools.map((tool, index) => (
        <button
          key={tool.kind}
          type="button"
          aria-label={tool.label}
          aria-keyshortcuts={tool.key ? `Control+${tool.key.toUpperCase()}` : undefined}
          aria-disabled={preview}
          title={tool.key ? `${tool.label} (Ctrl+${tool.key.toUpperCase()})` : tool.label}
          tabIndex={index === stop ? 0 : -1}
          onMouseDown={(event) => event.preventDefault()}
          onFocus={() => setStop(index)}
          onKeyDown={(event) => onKeyDown(event, index)}
          onClick={() => use(tool)}
          style={{ ...toolButton(false), opacity: preview ? 0.4 : 1 }}
        >
          <tool.Icon size={17} />
        </button>
      ))}
      <span aria-hidden="true" style={{ flex: 1 }} />
      <button
        type="button"
        aria-pressed={preview}
        tabIndex={stop === tools.length ? 0 : -1}
        onFocus={() => setStop(tools.length)}
        onKeyDown={(event) => onKeyDown(event, tools.length)}
        onClick={() => onPreview(!preview)}
        style={{ ...toolButton(preview), width: 'auto', padding: '0 10px', gap: '4px', fontSize: '13px' }}
      >
        <Eye size={16} />
        预览
      </button>
    </div>
  );
}
