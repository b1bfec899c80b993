import { render } from 'preact';
import { printPage } from '../commands';
import { loadMarkdown } from '../markdown/lazy';
import type { DiaryEntry } from '../types';
import { PrintedEntry } from './PrintedEntry';
import { photosSettled } from './photos_settled';

// The one sheet the print stylesheet shows on paper, and nothing of it on screen. It stays until
// the next print replaces it, so that no redraw can catch the page without it.
function printSheet(): HTMLElement {
  const found = document.querySelector<HTMLElement>('.print-sheet');
  if (found) {
    return found;
  }
  const sheet = document.createElement('div');
  sheet.className = 'print-sheet';
  document.body.append(sheet);
  return sheet;
}

// Lays the entry out on the print sheet and opens the desktop's print dialog for it; true once it
// has printed, false when the dialog was cancelled.
export async function printEntry(entry: DiaryEntry): Promise<boolean> {
  // The formatted text, not the marks, goes to paper.
  await loadMarkdown().catch(() => undefined);
  const sheet = printSheet();
  render(null, sheet);
  render(<PrintedEntry entry={entry} />, sheet);
  await photosSettled(sheet);
  return (await printPage()).printed;
}
