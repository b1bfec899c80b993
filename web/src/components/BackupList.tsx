import { mutedLine } from '../styles';
import type { BackupInfo } from '../types';
import { BackupRow } from './BackupRow';

// The id of the heading of the section the list stands in, which names the list as well.
export const BACKUPS_HEADING = 'settings-backups';

export type Listing = BackupInfo[] | 'loading' | 'failed';

interface Props {
  listing: Listing;
  onRestore: (backup: BackupInfo) => void;
}

// The backups as the back end last listed them, or a line saying why there are none to show.
export function BackupList({ listing, onRestore }: Props) {
  if (listing === 'loading') {
    return <div style={mutedLine}>加载中...</div>;
  }
  if (listing === 'failed') {
    return <div style={mutedLine}>无法读取备份列表</div>;
  }
  if (listing.length === 0) {
    return <div style={mutedLine}>还没有备份</div>;
  }
  return (
    // WebKit drops the list role from a list drawn without markers unless it is given back.
    <ul
      role="list"
      aria-labelledby={BACKUPS_HEADING}
      style={{ listStyle: 'none', display: 'flex', flexDirection: 'column', gap: '8px' }}
    >
      {listing.map((backup) => (
        <BackupRow key={backup.name} backup={backup} onRestore={onRestore} />
      ))}
    </ul>
  );
}
