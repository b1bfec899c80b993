import { useEffect, useState } from 'preact/hooks';
import { chooseSyncFolder, getSync, setSyncFolder, stopSync, syncNow } from '../commands';
import { SAVED_DISPLAY_MS, useFleeting } from '../fleeting';
import { FolderSync, RefreshCw } from '../icons';
import { reportError } from '../store';
import { mutedLine, plainWideButton, wideButton } from '../styles';
import { useSyncChanges } from '../sync_events';
import { syncedText } from '../sync_format';
import type { ChosenFolder, SyncStatus } from '../types';
import { Announcement } from './Announcement';
import { ConfirmDialog } from './ConfirmDialog';
import { SyncSetup } from './SyncSetup';
import { SyncStatusView } from './SyncStatusView';

interface Props {
  // Told whether the diary syncs, whenever that is read.
  onSyncing: (syncing: boolean) => void;
}

// The settings page's "同步" section: one diary on several computers, through a folder that a
// file-sync tool carries between them.
export function SyncSection({ onSyncing }: Props) {
  const [status, setStatus] = useState<SyncStatus | 'loading' | 'failed'>('loading');
  const [chosen, setChosen] = useState<ChosenFolder | undefined>();
  const [busy, setBusy] = useState(false);
  const [confirmingStop, setConfirmingStop] = useState(false);
  const [synced, showSynced] = useFleeting<string>(SAVED_DISPLAY_MS);

  const refresh = () =>
    getSync().then(
      (found) => {
        setStatus(found);
        onSyncing(found.enabled);
      },
      () => setStatus('failed'),
    );

  useEffect(() => {
    refresh();
  }, []);
  useSyncChanges(refresh);

  const choose = () => {
    chooseSyncFolder().then((folder) => folder && setChosen(folder), reportError);
  };

  const start = (password: string) => {
    if (!chosen) {
      return;
    }
    setBusy(true);
    setSyncFolder(chosen.folder, password)
      .then(() => setChosen(undefined), reportError)
      .finally(() => {
        setBusy(false);
        refresh();
      });
  };

  const syncAgain = () => {
    if (busy) {
      return;
    }
    setBusy(true);
    syncNow()
      .then((counts) => showSynced(syncedText(counts.received, counts.conflicts)), reportError)
      .finally(() => {
        setBusy(false);
        refresh();
      });
  };

  const stop = () => {
    setConfirmingStop(false);
    stopSync().then(refresh, reportError);
  };

  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: '10px' }}>
      {status === 'loading' ? null : status === 'failed' ? (
        <p style={{ ...mutedLine, margin: 0 }}>无法读取同步状态</p>
      ) : chosen ? (
        <SyncSetup chosen={chosen} busy={busy} onStart={start} onCancel={() => setChosen(undefined)} />
      ) : status.enabled ? (
        <>
          <SyncStatusView status={status} />
          <div style={{ display: 'flex', gap: '10px' }}>
            <button
              type="button"
              data-testid="sync-now"
              aria-busy={busy}
              onClick={syncAgain}
              style={{ ...plainWideButton, flex: 1, opacity: busy ? 0.6 : 1 }}
            >
              <RefreshCw size={16} />
              {synced ?? (busy ? '正在同步…' : '立即同步')}
            </button>
            <button
              type="button"
              data-testid="sync-stop"
              onClick={() => setConfirmingStop(true)}
              style={{ ...wideButton, flex: 1, border: '1px solid var(--border)', background: 'var(--bg-secondary)', color: 'var(--danger-text)' }}
            >
              停止同步
            </button>
          </div>
        </>
      ) : (
        <>
          <p style={{ ...mutedLine, margin: 0 }}>
            选择一个由 Syncthing、Nextcloud 等同步工具在几台电脑之间同步的文件夹，就能在这些电脑上写同一本日记。文件夹里的内容全部加密。
          </p>
          <button type="button" data-testid="choose-sync-folder" onClick={choose} style={plainWideButton}>
            <FolderSync size={16} />
            选择文件夹
          </button>
        </>
      )}
      <Announcement text={synced ?? ''} />
      {confirmingStop && (
        <ConfirmDialog
          title="停止同步？"
          text="这台电脑将不再同步。同步文件夹和其他电脑上的日记保持不变。"
          confirmLabel="停止同步"
          onConfirm={stop}
          onCancel={() => setConfirmingStop(false)}
        />
      )}
    </div>
  );
}
