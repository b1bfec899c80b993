import { useRef, useState } from 'preact/hooks';
import { importData } from '../commands';
import { FileUp } from '../icons';
import { reportError } from '../store';
import { plainWideButton } from '../styles';
import type { ImportCounts } from '../types';

interface Props {
  onImported: (counts: ImportCounts) => void;
  // Called after every attempt, whether or not it succeeded.
  onSettled: () => void;
}

// "导入数据": the button opens the system's file chooser through a file field that is never
// shown, since that is the one way a page may ask for a file; the chosen export's text goes to
// the back end as it is.
export function ImportButton({ onImported, onSettled }: Props) {
  const chooser = useRef<HTMLInputElement>(null);
  const [busy, setBusy] = useState(false);

  const importChosen = (field: HTMLInputElement) => {
    const file = field.files?.[0];
    // Without this, choosing the same file again would not count as a change and do nothing.
    field.value = '';
    if (!file || busy) {
      return;
    }
    setBusy(true);
    file
      .text()
      .then(importData)
      .then(onImported, reportError)
      .finally(() => {
        setBusy(false);
        onSettled();
      });
  };

  return (
    <>
      <button
        type="button"
        data-testid="import-data"
        aria-busy={busy}
        onClick={() => busy || chooser.current?.click()}
        style={{ ...plainWideButton, flex: 1, opacity: busy ? 0.6 : 1 }}
      >
        <FileUp size={16} />
        导入数据
      </button>
      <input
        ref={chooser}
        id="import-file"
        data-testid="import-file"
        type="file"
        accept=".json,application/json"
        aria-label="选择要导入的导出文件"
        hidden
        onChange={(event) => importChosen(event.currentTarget)}
      />
    </>
  );
}
