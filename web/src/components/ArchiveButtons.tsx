import type { ComponentChildren, FunctionComponent } from 'preact';
import { useState } from 'preact/hooks';
import {
  chooseArchive,
  chooseArchiveDestination,
  chooseMarkdownDestination,
  exportArchive,
  exportMarkdown,
  importFile,
} from '../commands';
import { SAVED_DISPLAY_MS, useFleeting } from '../fleeting';
import { BookOpen, FileArchive, FileDown, FolderArchive } from '../icons';
import { reportError } from '../store';
import { plainWideButton } from '../styles';
import type { ImportCounts } from '../types';
import { Announcement } from './Announcement';

// It, too, goes through the window's own dialog, and nothing before the settings page needs it.
export { JournalImportButton } from './JournalImport';

// The window's own dialog picks the file and the back end writes or reads it there itself, so an
// archive of photos never crosses the bridge. One run at a time; a failure shows as the app's
// error.
function ArchiveButton(props: {
  testId: string;
  choose: () => Promise<{ path: string } | null>;
  run: (path: string) => Promise<void>;
  children: ComponentChildren;
}) {
  const [busy, setBusy] = useState(false);
  const start = async () => {
    const chosen = await props.choose();
    if (chosen) {
      setBusy(true);
      await props.run(chosen.path).finally(() => setBusy(false));
    }
  };
  return (
    <button
      type="button"
      data-testid={props.testId}
      aria-busy={busy}
      onClick={() => busy || start().catch(reportError)}
      style={{ ...plainWideButton, opacity: busy ? 0.6 : 1 }}
    >
      {props.children}
    </button>
  );
}

// "导出数据（含图片）": the export document and the entries' photos in one ZIP archive.
export function ExportArchiveButton() {
  const [done, showDone] = useFleeting<string>(SAVED_DISPLAY_MS);
  return (
    <>
      <ArchiveButton
        testId="export-archive"
        choose={chooseArchiveDestination}
        run={async (path) => showDone(`已导出，含 ${(await exportArchive(path)).photos} 张图片`)}
      >
        <FileArchive size={16} />
        {done ? '已导出 ✓' : '导出数据（含图片）'}
      </ArchiveButton>
      <Announcement text={done ?? ''} />
    </>
  );
}

// "导出为 Markdown": one Markdown file an entry and the photos they show, in a ZIP archive that
// other Markdown programs read as well.
export function ExportMarkdownButton() {
  const [done, showDone] = useFleeting<string>(SAVED_DISPLAY_MS);
  const run = async (path: string) => {
    const { entries, photos } = await exportMarkdown(path);
    showDone(`已导出 ${entries} 篇，含 ${photos} 张图片`);
  };
  return (
    <>
      <ArchiveButton testId="export-markdown" choose={chooseMarkdownDestination} run={run}>
        <FileDown size={16} />
        {done ? `${done} ✓` : '导出为 Markdown'}
      </ArchiveButton>
      <Announcement text={done ?? ''} />
    </>
  );
}

// "导出PDF": the dialog that makes a book of a range of days, fetched with the book's layout the
// first time it opens.
export function ExportPdfButton() {
  const [Dialog, setDialog] = useState<FunctionComponent<{ onClose: () => void }> | null>(null);
  const open = () =>
    import('../book/BookDialog').then((chunk) => setDialog(() => chunk.BookDialog), reportError);
  return (
    <>
      <button type="button" data-testid="export-pdf" onClick={() => void open()} style={plainWideButton}>
        <BookOpen size={16} />
        导出PDF
      </button>
      {Dialog && <Dialog onClose={() => setDialog(null)} />}
    </>
  );
}

// "导入数据（含图片）": an archive 导出数据（含图片） wrote; `onSettled` follows every attempt that
// got as far as a file.
export function ImportArchiveButton(props: { onImported: (counts: ImportCounts) => void; onSettled: () => void }) {
  return (
    <ArchiveButton
      testId="import-archive"
      choose={chooseArchive}
      run={(path) => importFile(path).then(props.onImported).finally(props.onSettled)}
    >
      <FolderArchive size={16} />
      导入数据（含图片）
    </ArchiveButton>
  );
}
