import { useEffect, useState } from 'preact/hooks';
import { deleteTag, getTagStats, renameTag } from '../commands';
import { ConfirmDialog } from '../components/ConfirmDialog';
import { SettingsList, SettingsListRow, rowButton, rowDeleteButton } from '../components/SettingsList';
import { useFleeting } from '../fleeting';
import { reportError } from '../store';
import { mutedLine } from '../styles';
import type { TagStat } from '../types';
import { TagDialog, type TagChange } from './TagDialog';

// How long "已更新 3 篇日记" stays.
const CHANGED_DISPLAY_MS = 4000;

type Open = { change: TagChange | 'delete'; tag: TagStat } | undefined;

// Every tag of the diary with the number of entries that carry it, most used first, each to be
// renamed, merged into another or taken out of every entry.
export function TagSection() {
  const [tags, setTags] = useState<TagStat[] | undefined>(undefined);
  const [open, setOpen] = useState<Open>(undefined);
  const [busy, setBusy] = useState(false);
  const [changed, showChanged] = useFleeting<string>(CHANGED_DISPLAY_MS);

  const relist = () => getTagStats().then(setTags, reportError);
  useEffect(() => {
    relist();
  }, []);

  const apply = (work: Promise<{ entries: number }>) => {
    setBusy(true);
    work
      .then(({ entries }) => {
        showChanged(entries === 0 ? '没有日记需要更新' : `已更新 ${entries} 篇日记`);
        setOpen(undefined);
        return relist();
      }, reportError)
      .finally(() => setBusy(false));
  };

  if (tags === undefined) {
    return null;
  }
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: '8px' }}>
      {tags.length === 0 ? (
        <p style={mutedLine}>还没有标签。写日记时在标签栏里填写，多个标签用逗号分隔。</p>
      ) : (
        <SettingsList label="所有标签" testId="tag-list" scrolls>
          {tags.map((tag, index) => (
            <SettingsListRow key={tag.tag} name={tag.tag} first={index === 0}>
              <span style={{ ...mutedLine, whiteSpace: 'nowrap' }}>{`${tag.count} 篇`}</span>
              <button type="button" aria-label={`重命名标签 ${tag.tag}`} onClick={() => setOpen({ change: 'rename', tag })} style={rowButton}>
                重命名
              </button>
              {tags.length > 1 && (
                <button type="button" aria-label={`合并标签 ${tag.tag}`} onClick={() => setOpen({ change: 'merge', tag })} style={rowButton}>
                  合并
                </button>
              )}
              <button
                type="button"
                aria-label={`删除标签 ${tag.tag}`}
                onClick={() => setOpen({ change: 'delete', tag })}
                style={rowDeleteButton}
              >
                删除
              </button>
            </SettingsListRow>
          ))}
        </SettingsList>
      )}
      <div role="status" aria-live="polite" data-testid="tag-status" style={mutedLine}>
        {changed}
      </div>
      {open?.change === 'delete' && (
        <ConfirmDialog
          title={`删除标签「${open.tag.tag}」？`}
          text={`这个标签会从 ${open.tag.count} 篇日记中移除，日记本身不会删除。`}
          confirmLabel="删除"
          onConfirm={() => {
            // Asked once: the dialog goes before the diary is changed.
            setOpen(undefined);
            apply(deleteTag(open.tag.tag));
          }}
          onCancel={() => setOpen(undefined)}
        />
      )}
      {open && open.change !== 'delete' && (
        <TagDialog
          change={open.change}
          tag={open.tag}
          tags={tags}
          busy={busy}
          onChange={(to) => apply(renameTag(open.tag.tag, to))}
          onCancel={() => setOpen(undefined)}
        />
      )}
    </div>
  );
}
