// The Markdown chunk is fetched when an entry is first shown or the editor first opens: the lock
// screen and the list never need it.
import type * as Chunk from './markdown';

export type MarkdownChunk = typeof Chunk;

let loading: Promise<MarkdownChunk> | null = null;
let loaded: MarkdownChunk | null = null;

export function loadedMarkdown(): MarkdownChunk | null {
  return loaded;
}

export function loadMarkdown(): Promise<MarkdownChunk> {
  loading ??= import('./markdown').then((chunk) => {
    loaded = chunk;
    return chunk;
  });
  return loading;
}
