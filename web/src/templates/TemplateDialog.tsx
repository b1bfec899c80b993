import { useId, useRef, useState } from 'preact/hooks';
import { DialogFooter, Overlay, dialogBox } from '../components/Overlay';
import { useDialogFocus } from '../dialog_focus';
import { mutedLine, settingsField } from '../styles';
import type { EntryTemplate } from '../types';

export type TemplateDraft = Omit<EntryTemplate, 'id'> & { id?: string };

interface Props {
  draft: TemplateDraft;
  busy: boolean;
  onSave: (draft: TemplateDraft) => void;
  onCancel: () => void;
}

// One template's name, title and Markdown content, and whether new entries start from it.
export function TemplateDialog({ draft, busy, onSave, onCancel }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const [edited, setEdited] = useState(draft);
  const [tried, setTried] = useState(false);
  const hint = useId();
  useDialogFocus(box, {
    initial: (element) => element.querySelector<HTMLElement>('[data-testid="template-name"]'),
    onEscape: busy ? undefined : onCancel,
  });
  const blank = edited.name.trim() === '';
  const set = (change: Partial<TemplateDraft>) => setEdited({ ...edited, ...change });
  const title = draft.id ? '编辑模板' : '新建模板';
  const save = () => {
    setTried(true);
    if (!blank && !busy) {
      onSave({ ...edited, name: edited.name.trim() });
    }
  };

  return (
    <Overlay layer={200}>
      <div
        ref={box}
        tabIndex={-1}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        data-testid="template-dialog"
        style={{ ...dialogBox, width: '480px', boxShadow: 'var(--shadow-lg)' }}
      >
        <h2 style={{ fontSize: '17px', fontWeight: 700, marginBottom: '12px' }}>{title}</h2>
        <div style={{ display: 'flex', flexDirection: 'column', gap: '12px' }}>
          <label>
            <div style={{ ...mutedLine, marginBottom: '6px' }}>名称</div>
            <input
              data-testid="template-name"
              value={edited.name}
              aria-invalid={tried && blank}
              onInput={(event) => set({ name: event.currentTarget.value })}
              style={settingsField}
            />
          </label>
          {tried && blank && (
            <p role="alert" style={{ ...mutedLine, color: 'var(--danger-text)', marginTop: '-6px' }}>
              请给模板起个名字
            </p>
          )}
          <label>
            <div style={{ ...mutedLine, marginBottom: '6px' }}>标题</div>
            <input
              data-testid="template-title"
              value={edited.title}
              aria-describedby={hint}
              onInput={(event) => set({ title: event.currentTarget.value })}
              style={settingsField}
            />
          </label>
          <label>
            <div style={{ ...mutedLine, marginBottom: '6px' }}>内容（支持 Markdown）</div>
            <textarea
              data-testid="template-content"
              rows={8}
              value={edited.content}
              aria-describedby={hint}
              onInput={(event) => set({ content: event.currentTarget.value })}
              style={{ ...settingsField, lineHeight: 1.6, resize: 'vertical' }}
            />
          </label>
          <p id={hint} style={{ ...mutedLine, marginTop: '-4px' }}>
            写日记时，{'{日期}'}、{'{星期}'}、{'{时间}'} 会换成当时的日期、星期和时间。
          </p>
          <label style={{ display: 'flex', alignItems: 'center', gap: '8px', fontSize: '14px' }}>
            <input
              type="checkbox"
              data-testid="template-default"
              checked={edited.is_default}
              onChange={(event) => set({ is_default: event.currentTarget.checked })}
              style={{ width: '16px', height: '16px', accentColor: 'var(--accent)' }}
            />
            新日记默认使用这个模板
          </label>
        </div>
        <DialogFooter
          onCancel={onCancel}
          onConfirm={save}
          confirmLabel="保存"
          confirmColour="var(--accent)"
          gapAbove={20}
          cancelDisabled={busy}
          confirmDisabled={busy}
        />
      </div>
    </Overlay>
  );
}
