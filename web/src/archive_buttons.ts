// The buttons of the settings page that go through the window's own dialogs (the archive with
// photos, another journal's export, the Markdown form) come in a chunk of their own, fetched when
// the page is first shown: nothing before it needs them.
import { useEffect, useState } from 'preact/hooks';
import type * as Chunk from './components/ArchiveButtons';

let loading: Promise<typeof Chunk> | undefined;

// The buttons once their chunk is here; nothing until then, or if it cannot be fetched.
export function useArchiveButtons(): typeof Chunk | undefined {
  const [chunk, setChunk] = useState<typeof Chunk>();
  useEffect(() => {
    loading ??= import('./components/ArchiveButtons');
    loading.then(setChunk, () => undefined);
  }, []);
  return chunk;
}
