import { instantText } from '../sync_format';
import { mutedLine } from '../styles';
import type { SyncStatus } from '../types';

const row = { display: 'flex', gap: '12px', fontSize: '14px' } as const;
const term = { ...mutedLine, flex: 'none', width: '96px' } as const;
const value = { flex: 1, minWidth: 0, overflowWrap: 'anywhere' } as const;

// Where the diary syncs and how it is going, in words.
export function SyncStatusView({ status }: { status: SyncStatus }) {
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: '8px' }}>
      <dl style={{ display: 'flex', flexDirection: 'column', gap: '6px', margin: 0 }}>
        <div style={row}>
          <dt style={term}>同步文件夹</dt>
          <dd style={{ ...value, margin: 0 }} data-testid="sync-folder">
            {status.folder}
          </dd>
        </div>
        <div style={row}>
          <dt style={term}>本机</dt>
          <dd style={{ ...value, margin: 0 }}>{status.device_name}</dd>
        </div>
        <div style={row}>
          <dt style={term}>上次同步</dt>
          <dd style={{ ...value, margin: 0 }} data-testid="sync-last">
            {status.last_sync_at ? instantText(status.last_sync_at) : '尚未同步'}
          </dd>
        </div>
        <div style={row}>
          <dt style={term}>等待同步</dt>
          <dd style={{ ...value, margin: 0 }}>
            {status.pending_changes > 0 ? `${status.pending_changes} 篇日记的更改` : '没有'}
          </dd>
        </div>
        <div style={row}>
          <dt style={term}>其他设备</dt>
          <dd style={{ ...value, margin: 0 }}>
            {status.devices.length === 0 ? (
              '还没有其他电脑加入'
            ) : (
              <ul aria-label="其他设备" style={{ listStyle: 'none', margin: 0, padding: 0 }}>
                {status.devices.map((device) => (
                  <li key={device.device_id}>
                    {device.device_name || '未命名的电脑'}
                    <span style={mutedLine}>，最近同步于 {instantText(device.last_seen_at)}</span>
                  </li>
                ))}
              </ul>
            )}
          </dd>
        </div>
      </dl>
      {status.problems.length > 0 && (
        <div>
          <h3 style={{ ...mutedLine, fontWeight: 400, margin: '4px 0' }}>问题</h3>
          <ul data-testid="sync-problems" style={{ margin: 0, paddingLeft: '18px' }}>
            {status.problems.map((problem) => (
              <li key={problem} style={{ fontSize: '13px', color: 'var(--danger-text)' }}>
                {problem}
              </li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}
