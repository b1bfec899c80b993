import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { createBackup, listBackups, restoreBackup } from '../commands';
import { SAVED_DISPLAY_MS, useFleeting } from '../fleeting';
import { DatabaseBackup } from '../icons';
import { appStore, reportError } from '../store';
import { plainWideButton } from '../styles';
import type { BackupInfo } from '../types';
import { BackupList, type Listing } from './BackupList';
import { Announcement } from './Announcement';
import { ConfirmDialog } from './ConfirmDialog';

// The settings page's "备份与恢复" section: the backups the back end keeps, making one now and
// going back to one. Its heading, the section's, names the list.
export function BackupSection({ syncing = false }: { syncing?: boolean }) {
  const [listing, setListing] = useState<Listing>('loading');
  const [creating, setCreating] = useState(false);
  const [created, showCreated] = useFleeting<boolean>(SAVED_DISPLAY_MS);
  const [restoring, setRestoring] = useState<BackupInfo | undefined>();
  const latestRequest = useRef(0);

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
    <>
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
    </>
  );
}
