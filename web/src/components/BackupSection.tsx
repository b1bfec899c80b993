import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { useArchiveButtons } from '../archive_buttons';
import { importSummary } from '../backup_format';
import { createBackup, listBackups, restoreBackup } from '../commands';
import { SAVED_DISPLAY_MS, useFleeting } from '../fleeting';
import { DatabaseBackup } from '../icons';
import { appStore, reportError } from '../store';
import { mutedLine, plainWideButton } from '../styles';
import type { BackupInfo } from '../types';
import { BACKUPS_HEADING, BackupList, type Listing } from './BackupList';
import { Announcement } from './Announcement';
import { ConfirmDialog } from './ConfirmDialog';
import { ImportButton } from './ImportButton';

// The import summary has three figures to read, so it stays longer than "已保存 ✓".
export const IMPORT_SUMMARY_MS = 5000;

// The settings page's "备份" part: the backups the back end keeps, making one now, going back to
// one, and reading an export file back in.
export function BackupSection({ syncing = false }: { syncing?: boolean }) {
  const [listing, setListing] = useState<Listing>('loading');
  const [creating, setCreating] = useState(false);
  const [created, showCreated] = useFleeting<boolean>(SAVED_DISPLAY_MS);
  const [summary, showSummary] = useFleeting<string>(IMPORT_SUMMARY_MS);
  const [restoring, setRestoring] = useState<BackupInfo | undefined>();
  const latestRequest = useRef(0);
  const archive = useArchiveButtons();

  // Only the newest request may fill the list, so a slow answer cannot bring back an older one.
  // The list is read again after anything that may have added a backup, even one that failed
  // part of the way.
  const refresh = useCallback(() => {
    latestRequest.current += 1;
    const request = latestRequest.current;
    listBackups().then(
      (backups) => request === latestRequest.current && setListing(backups),
      () => request === latestRequest.current && setListing('failed'),
    );
  }, []);

  useEffect(refresh, [refresh]);

  const create = () => {
    if (creating) {
      return;
    }
    setCreating(true);
    createBackup()
      .then(() => showCreated(true), reportError)
      .finally(() => {
        setCreating(false);
        refresh();
      });
  };

  // The back end locks itself once the restore is done, since the restored diary may have been
  // made under another master password; the page follows it to the unlock screen.
  const restore = (backup: BackupInfo) => {
    setRestoring(undefined);
    restoreBackup(backup.name).then(
      () => appStore.setView('unlock'),
      (reason) => {
        reportError(reason);
        refresh();
      },
    );
  };

  return (
    <section aria-labelledby={BACKUPS_HEADING} style={{ display: 'flex', flexDirection: 'column', gap: '10px' }}>
      <h2 id={BACKUPS_HEADING} style={{ ...mutedLine, fontWeight: 400 }}>
        备份
      </h2>
      <div>
        <div style={{ display: 'flex', gap: '10px' }}>
          <button
            type="button"
            data-testid="create-backup"
            aria-busy={creating}
            onClick={create}
            style={{ ...plainWideButton, flex: 1, opacity: creating ? 0.6 : 1 }}
          >
            {created ? (
              '已备份 ✓'
            ) : (
              <>
                <DatabaseBackup size={16} />
                立即备份
              </>
            )}
          </button>
          <Announcement text={created ? '已备份' : ''} />
          <ImportButton onImported={(counts) => showSummary(importSummary(counts))} onSettled={refresh} />
        </div>
        {archive && (
          <div style={{ display: 'grid', marginTop: '8px' }}>
            <archive.ImportArchiveButton onImported={(counts) => showSummary(importSummary(counts))} onSettled={refresh} />
          </div>
        )}
        <div
          role="status"
          aria-live="polite"
          data-testid="backup-status"
          style={{ ...mutedLine, marginTop: summary ? '6px' : 0 }}
        >
          {summary}
        </div>
      </div>
      <BackupList listing={listing} onRestore={setRestoring} />
      {restoring && (
        <ConfirmDialog
          title="恢复到这个备份？"
          text={
            '当前日记会先自动备份，恢复后需要输入该备份的主密码。' +
            (syncing ? '同步会继续：下次同步会取回同步文件夹中更新的内容，其他电脑上的日记不会被还原。' : '')
          }
          confirmLabel="恢复"
          onConfirm={() => restore(restoring)}
          onCancel={() => setRestoring(undefined)}
        />
      )}
    </section>
  );
}
