import { useState } from 'preact/hooks';
import { chooseImportSource } from '../commands';
import { Import } from '../icons';
import { reportError } from '../store';
import { plainWideButton } from '../styles';
import { JournalImportSheet } from './JournalImportSheet';

// "从其他日记导入": the window's own dialog picks another journal's file or folder, and the sheet
// reads it and imports it from where it is.
export function JournalImportButton({ onSettled }: { onSettled: () => void }) {
  const [path, setPath] = useState<string>();
  const [asking, setAsking] = useState(false);

  const ask = () => {
    if (asking || path !== undefined) {
      return;
    }
    setAsking(true);
    chooseImportSource()
      .then((chosen) => chosen && setPath(chosen.path), reportError)
      .finally(() => setAsking(false));
  };

  return (
    <>
      <button type="button" data-testid="import-journal" onClick={ask} style={plainWideButton}>
        <Import size={16} />
        从其他日记导入
      </button>
      {path !== undefined && (
        <JournalImportSheet path={path} onClose={() => setPath(undefined)} onSettled={onSettled} />
      )}
    </>
  );
}
