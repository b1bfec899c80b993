import { useArchiveButtons } from '../archive_buttons';
import { importSummary } from '../backup_format';
import { useFleeting } from '../fleeting';
import { mutedLine } from '../styles';
import type { ImportCounts } from '../types';
import { ImportButton } from './ImportButton';

// The import summary has three figures to read, so it stays longer than "已保存 ✓".
export const IMPORT_SUMMARY_MS = 5000;

interface Props {
  // Called after every import, whether or not it succeeded: each may have made a backup first.
  onSettled: () => void;
}

// Reading an export file or an archive back in, and what it brought; and another journal's export.
export function ImportSection({ onSettled }: Props) {
  const [summary, showSummary] = useFleeting<string>(IMPORT_SUMMARY_MS);
  const archive = useArchiveButtons();
  const imported = (counts: ImportCounts) => showSummary(importSummary(counts));
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: '8px' }}>
      <ImportButton onImported={imported} onSettled={onSettled} />
      {archive && (
        <>
          <archive.ImportArchiveButton onImported={imported} onSettled={onSettled} />
          <archive.JournalImportButton onSettled={onSettled} />
        </>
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
  );
}
