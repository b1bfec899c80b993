import { entriesLabel, formatBackupTime, formatSize, kindLabel } from '../backup_format';
import { RotateCcw } from '../icons';
import type { BackupInfo } from '../types';

interface Props {
  backup: BackupInfo;
  onRestore: (backup: BackupInfo) => void;
}

// One backup: when it was made, then why, how many entries and how big, and the way back to it.
export function BackupRow({ backup, onRestore }: Props) {
  const time = formatBackupTime(backup.created_at);
  return (
    <li
      data-testid="backup-row"
      data-backup-name={backup.name}
      style={{
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'space-between',
        gap: '12px',
        padding: '10px 12px',
        borderRadius: '8px',
        border: '1px solid var(--border)',
        background: 'var(--bg-secondary)',
      }}
    >
      <div style={{ minWidth: 0 }}>
        <time dateTime={backup.created_at} style={{ display: 'block', fontSize: '14px', fontWeight: 600 }}>
          {time}
        </time>
        <div style={{ fontSize: '12px', color: 'var(--text-secondary)', marginTop: '2px' }}>
          {kindLabel(backup.kind)} · {entriesLabel(backup.entries)} · {formatSize(backup.size_bytes)}
        </div>
      </div>
      <button
        type="button"
        data-testid="restore-backup"
        // Every row's button reads "恢复"; the time tells them apart for a screen reader.
        aria-label={`恢复 ${time} 的备份`}
        onClick={() => onRestore(backup)}
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: '6px',
          flexShrink: 0,
          padding: '6px 12px',
          borderRadius: '8px',
          border: '1px solid var(--border)',
          background: 'var(--bg-primary)',
          color: 'var(--text-primary)',
          fontSize: '13px',
          cursor: 'pointer',
        }}
      >
        <RotateCcw size={14} />
        恢复
      </button>
    </li>
  );
}
