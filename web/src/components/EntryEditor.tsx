import type { EntryForm } from '../entry_form';
import { X } from '../icons';
import { MOOD_PALETTE, WEATHER_PALETTE } from '../palettes';
import { EmojiPicker } from './EmojiPicker';
import { DialogFooter, Overlay, dialogBox } from './Overlay';

interface Props {
  title: string;
  form: EntryForm;
  onChange: (form: EntryForm) => void;
  onSave: () => void;
  onClose: () => void;
}

const field = {
  padding: '10px',
  borderRadius: '8px',
  border: '1px solid var(--border)',
  background: 'var(--bg-secondary)',
  color: 'var(--text-primary)',
  width: '100%',
} as const;

export function EntryEditor({ title, form, onChange, onSave, onClose }: Props) {
  const set = (change: EntryForm) => onChange({ ...form, ...change });
  return (
    <Overlay layer={100}>
      <div
        role="dialog"
        aria-label={title}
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
          <span role="button" aria-label="关闭" onClick={onClose} style={{ display: 'flex', cursor: 'pointer' }}>
            <X size={20} />
          </span>
        </div>
        <div style={{ display: 'flex', flexDirection: 'column', gap: '12px' }}>
          <input
            placeholder="标题 *"
            value={form.title ?? ''}
            onInput={(event) => set({ title: event.currentTarget.value })}
            style={{ ...field, fontSize: '15px', fontWeight: 600 }}
          />
          <div style={{ display: 'flex', gap: '16px', alignItems: 'center' }}>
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
            value={form.tags ?? ''}
            onInput={(event) => set({ tags: event.currentTarget.value })}
            style={{ ...field, fontSize: '14px' }}
          />
          <textarea
            placeholder="写下今天的故事..."
            rows={10}
            value={form.content ?? ''}
            onInput={(event) => set({ content: event.currentTarget.value })}
            style={{ ...field, fontSize: '14px', lineHeight: 1.6, resize: 'vertical' }}
          />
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
