import { useEffect, useState } from 'preact/hooks';
import { useArchiveButtons } from '../archive_buttons';
import { exportData, getSettings, saveSettings, wipeAllData } from '../commands';
import { SAVED_DISPLAY_MS } from '../fleeting';
import { Download, Trash2 } from '../icons';
import { MOOD_PALETTE } from '../palettes';
import { parseMinutes } from '../settings_form';
import { accentButton, plainWideButton, settingsField, wideButton } from '../styles';
import { appStore, reportError } from '../store';
import type { AppSettings } from '../types';
import { Announcement } from './Announcement';
import { BackupSection } from './BackupSection';
import { ConfirmDialog } from './ConfirmDialog';
import { EmojiPicker } from './EmojiPicker';
import { EncryptionSection } from './EncryptionSection';
import { ImportSection } from './ImportSection';
import { SettingsGroup } from './SettingsGroup';
import { SETTINGS_SECTIONS, SettingsNav } from './SettingsNav';
import { SyncSection } from './SyncSection';
import { TagSection } from '../tags/TagSection';
import { WritingSection } from '../habits/WritingSection';
import { TemplateSection } from '../templates/TemplateSection';

// Offers the text as the download "diary_export.json"; the host asks where to save it.
function offerDownload(text: string): void {
  const address = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = address;
  link.download = 'diary_export.json';
  link.dispatchEvent(new MouseEvent('click'));
  URL.revokeObjectURL(address);
}

// What the page edits until the diary's own settings are read, if they cannot be.
const UNREAD_SETTINGS: AppSettings = { auto_lock_minutes: 5, default_mood: MOOD_PALETTE[0] };

export function SettingsPage() {
  // The stored settings from the first frame when the page already knows them; otherwise the two
  // fields wait for them, so that no value that is not the diary's is ever shown or taken.
  const [settings, setSettings] = useState<AppSettings | undefined>(appStore.snapshot.storedSettings);
  const [saved, setSaved] = useState(false);
  const [confirmingWipe, setConfirmingWipe] = useState(false);
  // Switching encryption on may remove backups, and an import makes one first; the list is then
  // read again from the start.
  const [backupsRevision, setBackupsRevision] = useState(0);
  const relistBackups = () => setBackupsRevision((revision) => revision + 1);
  const [syncing, setSyncing] = useState(false);
  const archive = useArchiveButtons();

  // A failure edits the initial values, with no message.
  useEffect(() => {
    getSettings().then(
      (read) => {
        appStore.applyStoredSettings(read);
        setSettings(read);
      },
      () => setSettings((known) => known ?? UNREAD_SETTINGS),
    );
  }, []);

  const save = (settings: AppSettings) => {
    saveSettings(settings).then(() => {
      appStore.applyStoredSettings(settings);
      setSaved(true);
      setTimeout(() => setSaved(false), SAVED_DISPLAY_MS);
    }, reportError);
  };

  const wipe = () => {
    setConfirmingWipe(false);
    wipeAllData().then(() => appStore.setView('setup'), reportError);
  };

  return (
    <div style={{ padding: '24px', height: '100%', overflowY: 'auto', maxWidth: '500px' }}>
      <h1 style={{ fontSize: '20px', fontWeight: 700, marginBottom: '8px' }}>设置</h1>
      <SettingsNav />
      <div style={{ display: 'flex', flexDirection: 'column', gap: '36px' }}>
        <SettingsGroup section={SETTINGS_SECTIONS.general}>
          {settings && (
            <>
              <label>
                <div style={{ fontSize: '13px', color: 'var(--text-secondary)', marginBottom: '6px' }}>
                  自动锁定（分钟）
                </div>
                <input
                  type="number"
                  min={1}
                  max={60}
                  value={settings.auto_lock_minutes}
                  onInput={(event) =>
                    setSettings({ ...settings, auto_lock_minutes: parseMinutes(event.currentTarget.value) })
                  }
                  style={settingsField}
                />
              </label>
              <EmojiPicker
                label="默认心情"
                labelSize={12}
                labelGap={6}
                choices={MOOD_PALETTE}
                value={settings.default_mood}
                size={28}
                gap={8}
                fade={false}
                onPick={(default_mood) => setSettings({ ...settings, default_mood })}
              />
              <button type="button" onClick={() => save(settings)} style={accentButton}>
                {saved ? '已保存 ✓' : '保存设置'}
              </button>
              <Announcement text={saved ? '已保存' : ''} />
            </>
          )}
        </SettingsGroup>
        <SettingsGroup section={SETTINGS_SECTIONS.writing}>
          <WritingSection />
        </SettingsGroup>
        <SettingsGroup section={SETTINGS_SECTIONS.templates}>
          <TemplateSection />
        </SettingsGroup>
        <SettingsGroup section={SETTINGS_SECTIONS.backups}>
          <BackupSection key={backupsRevision} syncing={syncing} />
        </SettingsGroup>
        <SettingsGroup section={SETTINGS_SECTIONS.tags}>
          <TagSection />
        </SettingsGroup>
        <SettingsGroup section={SETTINGS_SECTIONS.transfer}>
          <button
            type="button"
            onClick={() => exportData().then(offerDownload, reportError)}
            style={plainWideButton}
          >
            <Download size={16} />
            导出数据
          </button>
          {archive && (
            <>
              <archive.ExportArchiveButton />
              <archive.ExportMarkdownButton />
              <archive.ExportPdfButton />
            </>
          )}
          <ImportSection onSettled={relistBackups} />
        </SettingsGroup>
        <SettingsGroup section={SETTINGS_SECTIONS.sync}>
          <SyncSection onSyncing={setSyncing} />
        </SettingsGroup>
        <SettingsGroup section={SETTINGS_SECTIONS.privacy}>
          <EncryptionSection onChanged={relistBackups} />
          <button
            type="button"
            onClick={() => setConfirmingWipe(true)}
            style={{ ...wideButton, border: 'none', background: 'var(--danger-fill)', color: '#fff', fontWeight: 600 }}
          >
            <Trash2 size={16} />
            清除所有数据
          </button>
        </SettingsGroup>
      </div>
      {confirmingWipe && (
        <ConfirmDialog
          title="清除所有数据？"
          text="所有日记、设置和主密码都将被永久删除，且无法恢复。"
          confirmLabel="清除"
          onConfirm={wipe}
          onCancel={() => setConfirmingWipe(false)}
        />
      )}
    </div>
  );
}
