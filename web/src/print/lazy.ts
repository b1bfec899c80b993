// Printing lives in its own chunk, fetched the first time something is printed.
import type { DiaryEntry } from '../types';

export function printEntry(entry: DiaryEntry): Promise<boolean> {
  return import('./print_entry').then((chunk) => chunk.printEntry(entry));
}
