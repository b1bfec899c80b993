import { useRef, useState } from 'preact/hooks';
import { useDialogFocus } from '../dialog_focus';
import type { EntryForm } from '../entry_form';
import { X } from '../icons';
import { MOOD_PALETTE, WEATHER_PALETTE } from '../palettes';
import { DailyQuestion } from '../question/DailyQuestion';
import { filledFrom } from '../templates/filled_from';
import { TemplatePicker } from '../templates/TemplatePicker';
import { ReplaceWithTemplate } from '../templates/ReplaceWithTemplate';
import type { EntryTemplate } from '../types';
import { EmojiPicker } from './EmojiPicker';
import { EntryBody } from './EntryBody';
import { MarkdownTools } from './MarkdownTools';
import { iconButton } from '../styles';
import { DialogFooter, Overlay, dialogBox } from './Overlay';

interface Props {
  title: string;
  form: EntryForm;
  // A question to write about, offered while a new entry is still empty.
  question?: string;
  // The templates a new entry may start from.
  templates?: EntryTemplate[];
  onChange: (form: EntryForm) => void;
  onSave: () => void;
  onClose: () => void;
}

const field = {
  padding: '10px',
  borderRadius: '8px',
  border: '1px solid var(--control-border)',
  background: 'var(--bg-secondary)',
  color: 'var(--text-primary)',
  width: '100%',
} as const;

// Escape cancels as "取消" does, and Ctrl+Enter saves from any field.
export function EntryEditor({ title, form, question, templates = [], onChange, onSave, onClose }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const titleField = useRef<HTMLInputElement>(null);
  const contentField = useRef<HTMLTextAreaElement>(null);
  const [preview, setPreview] = useState(false);
  // A template chosen over text already typed, until the person says whether it replaces it.
  const [replacing, setReplacing] = useState<EntryTemplate | undefined>();
  // Either answer takes the question away with its buttons; the focus goes back to the title.
  const applyTemplate = (template: EntryTemplate) => {
    setReplacing(undefined);
    set(filledFrom(template, new Date()));
    titleField.current?.focus();
  };
  const keepText = () => {
    setReplacing(undefined);
    titleField.current?.focus();
  };
  useDialogFocus(box, { initial: () => titleField.current, onEscape: onClose });
  const set = (change: EntryForm) => onChange({ ...form, ...change });
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && event.ctrlKey && !event.isComposing) {
      event.preventDefault();
      if (!event.repeat) {
        onSave();
      }
    }
  };
  return (
    <Overlay layer={100}>
      <div
        ref={box}
        tabIndex={-1}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        onKeyDown={onKeyDown}
        style={{ ...dialogBox, width: '500px', maxHeight: '85vh', overflowY: 'auto' }}
      >
        <div
          style={{
            display: 'flex',
            justifyContent: 'space-between',
            alignItems: 'center',
            marginBottom: '16px',
          }}
        >
          <h2 style={{ fontSize: '17px', fontWeight: 700 }}>{title}</h2>
          <button type="button" aria-label="关闭" onClick={onClose} style={iconButton}>
            <X size={20} />
          </button>
        </div>
        <div style={{ display: 'flex', flexDirection: 'column', gap: '12px' }}>
          <div style={{ display: 'flex', gap: '8px' }}>
            <input
              ref={titleField}
              placeholder="标题 *"
              aria-label="标题"
              aria-required="true"
              value={form.title ?? ''}
              onInput={(event) => set({ title: event.currentTarget.value })}
              style={{ ...field, fontSize: '15px', fontWeight: 600, flex: 1, minWidth: 0 }}
            />
            {templates.length > 0 && (
              <TemplatePicker
                templates={templates}
                onPick={(template) => (form.title || form.content ? setReplacing(template) : applyTemplate(template))}
              />
            )}
          </div>
          {replacing && (
            <ReplaceWithTemplate template={replacing} onReplace={() => applyTemplate(replacing)} onKeep={keepText} />
          )}
          {question && !form.title && !form.content && (
            <DailyQuestion
              question={question}
              onUse={() => {
                set({ title: question });
                contentField.current?.focus();
              }}
            />
          )}
          <div style={{ display: 'flex', flexWrap: 'wrap', gap: '16px', alignItems: 'center' }}>
            <EmojiPicker
              label="心情"
              labelSize={12}
              labelGap={4}
              choices={MOOD_PALETTE}
              value={form.mood}
              size={22}
              gap={4}
              fade
              onPick={(mood) => set({ mood })}
            />
            <EmojiPicker
              label="天气"
              labelSize={12}
              labelGap={4}
              choices={WEATHER_PALETTE}
              value={form.weather}
              size={22}
              gap={4}
              fade
              onPick={(weather) => set({ weather })}
            />
          </div>
          <input
            type="date"
            aria-label="日期"
            value={form.date ?? ''}
            onInput={(event) => set({ date: event.currentTarget.value })}
            style={{ ...field, fontSize: '14px' }}
          />
          <input
            placeholder="标签（逗号分隔）"
            aria-label="标签"
            value={form.tags ?? ''}
            onInput={(event) => set({ tags: event.currentTarget.value })}
            style={{ ...field, fontSize: '14px' }}
          />
          <MarkdownTools field={contentField} preview={preview} onPreview={setPreview} />
          {/* Hidden rather than removed during the preview, so that its undo history stays. */}
          <textarea
            ref={contentField}
            placeholder="写下今天的故事..."
            aria-label="内容"
            rows={10}
            value={form.content ?? ''}
            onInput={(event) => set({ content: event.currentTarget.value })}
            style={{
              ...field,
              fontSize: '14px',
              lineHeight: 1.6,
              resize: 'vertical',
              display: preview ? 'none' : 'block',
            }}
          />
          {preview && (
            <section aria-label="预览" style={{ ...field, minHeight: '246px' }}>
              <EntryBody content={form.content ?? ''} />
            </section>
          )}
        </div>
        <DialogFooter
          onCancel={onClose}
          onConfirm={onSave}
          confirmLabel="保存"
          confirmColour="var(--accent)"
          gapAbove={16}
        />
      </div>
    </Overlay>
  );
}
