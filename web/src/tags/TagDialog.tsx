import { useId, useRef, useState } from 'preact/hooks';
import { DialogFooter, Overlay, dialogBox } from '../components/Overlay';
import { useDialogFocus } from '../dialog_focus';
import { mutedLine, selectChevron, selectField, settingsField } from '../styles';
import { ChevronDown } from '../icons';
import type { TagStat } from '../types';
import { tagNameProblem } from './tag_name';

export type TagChange = 'rename' | 'merge';

interface Props {
  change: TagChange;
  tag: TagStat;
  // Every tag of the diary, the one changed among them.
  tags: TagStat[];
  busy: boolean;
  onChange: (to: string) => void;
  onCancel: () => void;
}

// A tag's new name, typed, or the tag it is merged into, chosen from the others. A new name that
// another tag has already merges the two, and says so first.
export function TagDialog({ change, tag, tags, busy, onChange, onCancel }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const others = tags.filter((other) => other.tag !== tag.tag);
  const [value, setValue] = useState(change === 'rename' ? tag.tag : (others[0]?.tag ?? ''));
  const [tried, setTried] = useState(false);
  const hintId = useId();
  const fieldId = useId();
  useDialogFocus(box, {
    initial: (element) => element.querySelector<HTMLElement>('[data-testid="tag-field"]'),
    onEscape: busy ? undefined : onCancel,
  });

  const problem = tagNameProblem(value);
  const target = value.trim();
  const merging = change === 'rename' && target !== tag.tag && others.some((other) => other.tag === target);
  const title = change === 'rename' ? `重命名标签「${tag.tag}」` : `合并标签「${tag.tag}」`;
  const hint =
    tried && problem
      ? problem
      : merging
        ? `已有标签「${target}」，两者将合并为一个，共涉及 ${tag.count} 篇日记。`
        : change === 'merge'
          ? `${tag.count} 篇日记里的「${tag.tag}」将换成所选的标签；已有它的日记只留一个。`
          : `${tag.count} 篇日记里的这个标签都会改名。`;

  const submit = (event?: Event) => {
    event?.preventDefault();
    setTried(true);
    if (busy || problem) {
      return;
    }
    if (target === tag.tag) {
      onCancel();
      return;
    }
    onChange(target);
  };

  return (
    <Overlay layer={200}>
      <div
        ref={box}
        tabIndex={-1}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        data-testid="tag-dialog"
        style={{ ...dialogBox, width: '380px', boxShadow: 'var(--shadow-lg)' }}
      >
        <form onSubmit={submit}>
          <h2 style={{ fontSize: '17px', fontWeight: 700, marginBottom: '12px', overflowWrap: 'anywhere' }}>{title}</h2>
          <label for={fieldId} style={{ ...mutedLine, display: 'block', marginBottom: '6px' }}>
            {change === 'rename' ? '新名称' : '合并到'}
          </label>
          {change === 'rename' ? (
            <input
              id={fieldId}
              data-testid="tag-field"
              value={value}
              aria-describedby={hintId}
              aria-invalid={tried && problem !== undefined}
              onInput={(event) => setValue(event.currentTarget.value)}
              style={settingsField}
            />
          ) : (
            <div style={{ position: 'relative' }}>
              <select
                id={fieldId}
                data-testid="tag-field"
                value={value}
                aria-describedby={hintId}
                onChange={(event) => setValue(event.currentTarget.value)}
                style={{ ...settingsField, ...selectField }}
              >
                {others.map((other) => (
                  <option key={other.tag} value={other.tag}>
                    {`${other.tag}（${other.count}）`}
                  </option>
                ))}
              </select>
              <ChevronDown size={16} style={selectChevron} aria-hidden="true" />
            </div>
          )}
          <p
            id={hintId}
            role={tried && problem ? 'alert' : undefined}
            style={{
              ...mutedLine,
              marginTop: '8px',
              overflowWrap: 'anywhere',
              color: tried && problem ? 'var(--danger-text)' : 'var(--text-secondary)',
            }}
          >
            {hint}
          </p>
          <DialogFooter
            onCancel={onCancel}
            onConfirm={() => submit()}
            confirmLabel={change === 'rename' ? (merging ? '合并' : '重命名') : '合并'}
            confirmColour="var(--accent)"
            gapAbove={16}
            cancelDisabled={busy}
            confirmDisabled={busy || (change === 'merge' && others.length === 0)}
          />
        </form>
      </div>
    </Overlay>
  );
}
