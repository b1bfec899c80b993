import { useEffect, useState } from 'preact/hooks';
import { deleteTemplate, getTemplates, saveTemplate } from '../commands';
import { ConfirmDialog } from '../components/ConfirmDialog';
import { SettingsList, SettingsListRow, rowButton, rowDeleteButton } from '../components/SettingsList';
import { Plus } from '../icons';
import { reportError } from '../store';
import { mutedLine, plainWideButton } from '../styles';
import type { EntryTemplate } from '../types';
import { TemplateDialog, type TemplateDraft } from './TemplateDialog';

const EMPTY: TemplateDraft = { name: '', title: '', content: '', is_default: false };

// The settings page's "模板": the diary's templates, each to edit or delete, and a new one.
export function TemplateSection() {
  const [templates, setTemplates] = useState<EntryTemplate[] | undefined>(undefined);
  const [editing, setEditing] = useState<TemplateDraft | undefined>(undefined);
  const [deleting, setDeleting] = useState<EntryTemplate | undefined>(undefined);
  const [busy, setBusy] = useState(false);

  const relist = () => getTemplates().then(setTemplates, reportError);
  useEffect(() => {
    relist();
  }, []);

  const save = (draft: TemplateDraft) => {
    setBusy(true);
    saveTemplate(draft)
      .then(() => {
        setEditing(undefined);
        return relist();
      }, reportError)
      .finally(() => setBusy(false));
  };
  const remove = (template: EntryTemplate) => {
    setDeleting(undefined);
    deleteTemplate(template.id).then(relist, reportError);
  };

  if (templates === undefined) {
    return null;
  }
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: '8px' }}>
      {templates.length === 0 ? (
        <p style={mutedLine}>模板是新日记的开头：常用的标题和内容，写日记时在标题旁选用。</p>
      ) : (
        <SettingsList label="所有模板" testId="template-list">
          {templates.map((template, index) => (
            <SettingsListRow key={template.id} name={template.name} first={index === 0}>
              {template.is_default && <span style={{ ...mutedLine, whiteSpace: 'nowrap' }}>默认</span>}
              <button type="button" aria-label={`编辑模板 ${template.name}`} onClick={() => setEditing(template)} style={rowButton}>
                编辑
              </button>
              <button
                type="button"
                aria-label={`删除模板 ${template.name}`}
                onClick={() => setDeleting(template)}
                style={rowDeleteButton}
              >
                删除
              </button>
            </SettingsListRow>
          ))}
        </SettingsList>
      )}
      <button type="button" data-testid="new-template" onClick={() => setEditing(EMPTY)} style={plainWideButton}>
        <Plus size={16} />
        新建模板
      </button>
      {editing && <TemplateDialog draft={editing} busy={busy} onSave={save} onCancel={() => setEditing(undefined)} />}
      {deleting && (
        <ConfirmDialog
          title={`删除模板「${deleting.name}」？`}
          text="用这个模板写下的日记不受影响。"
          confirmLabel="删除"
          onConfirm={() => remove(deleting)}
          onCancel={() => setDeleting(undefined)}
        />
      )}
    </div>
  );
}
