import type { RefObject } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { Bold, Code, Eye, Heading2, ImagePlus, Italic, Link, List, Quote, type LucideIcon } from '../icons';
import { rovingTarget } from '../roving';
import { formatRow, iconButton } from '../styles';
import { formatEdit, type FormatKind } from './format';
import { insertChosenPhoto, insertPhotoFiles, photoFiles } from './photo_insert';
import { insertAtSelection } from './text_edit';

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

function applyFormat(field: HTMLTextAreaElement, kind: FormatKind): void {
  const edit = formatEdit(kind, field.value, field.selectionStart, field.selectionEnd);
  field.focus();
  field.setSelectionRange(edit.from, edit.to);
  insertAtSelection(field, edit.text);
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
    // Images pasted or dropped on the text become photos; anything else is the text's own.
    const onPaste = (event: ClipboardEvent) => {
      const files = photoFiles(event.clipboardData?.files);
      if (files.length > 0) {
        event.preventDefault();
        void insertPhotoFiles(text, files);
      }
    };
    const onDragOver = (event: DragEvent) => {
      if (event.dataTransfer?.types.includes('Files')) {
        event.preventDefault();
      }
    };
    const onDrop = (event: DragEvent) => {
      const files = photoFiles(event.dataTransfer?.files);
      if (files.length > 0) {
        event.preventDefault();
        text.focus();
        void insertPhotoFiles(text, files);
      }
    };
    const listeners = [
      ['compositionstart', started],
      ['compositionend', ended],
      ['keydown', onKeyDown],
      ['paste', onPaste],
      ['dragover', onDragOver],
      ['drop', onDrop],
    ] as const;
    for (const [name, listener] of listeners) {
      text.addEventListener(name, listener as EventListener);
    }
    return () => {
      for (const [name, listener] of listeners) {
        text.removeEventListener(name, listener as EventListener);
      }
    };
  }, [field]);

  // The formats, then 插入图片, then 预览.
  const photoStop = tools.length;
  const previewStop = tools.length + 1;
  const count = tools.length + 2;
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
      <button
        type="button"
        aria-label="插入图片"
        title="插入图片"
        aria-disabled={preview}
        tabIndex={stop === photoStop ? 0 : -1}
        onMouseDown={(event) => event.preventDefault()}
        onFocus={() => setStop(photoStop)}
        onKeyDown={(event) => onKeyDown(event, photoStop)}
        onClick={() => {
          if (!preview && field.current) {
            void insertChosenPhoto(field.current);
          }
        }}
        style={{ ...toolButton(false), opacity: preview ? 0.4 : 1 }}
      >
        <ImagePlus size={17} />
      </button>
      <span aria-hidden="true" style={{ flex: 1 }} />
      <button
        type="button"
        aria-pressed={preview}
        tabIndex={stop === previewStop ? 0 : -1}
        onFocus={() => setStop(previewStop)}
        onKeyDown={(event) => onKeyDown(event, previewStop)}
        onClick={() => onPreview(!preview)}
        style={{ ...toolButton(preview), width: 'auto', padding: '0 10px', gap: '4px', fontSize: '13px' }}
      >
        <Eye size={16} />
        预览
      </button>
    </div>
  );
}
