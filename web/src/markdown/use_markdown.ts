import { useEffect, useState } from 'preact/hooks';
import { loadMarkdown, loadedMarkdown, type MarkdownChunk } from './lazy';

// The Markdown chunk once it is here: null while it is on its way, and `failed` if it cannot
// come.
export function useMarkdown(): { chunk: MarkdownChunk | null; failed: boolean } {
  const [chunk, setChunk] = useState<MarkdownChunk | null>(loadedMarkdown);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    if (chunk) {
      return;
    }
    let current = true;
    loadMarkdown().then(
      (loaded) => current && setChunk(loaded),
      () => current && setFailed(true),
    );
    return () => {
      current = false;
    };
  }, [chunk]);
  return { chunk, failed };
}
