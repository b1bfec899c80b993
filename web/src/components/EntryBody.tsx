import { useEffect, useMemo, useState } from 'preact/hooks';
import { loadRenderer, loadedRenderer, type Renderer } from '../markdown/lazy';

interface Props {
  content: string;
}

// An entry's text, formatted. Until the renderer's chunk has arrived (once, a few milliseconds)
// nothing is drawn, so that the marks never flash; if it cannot arrive, or the text nests deeper
// than the parser follows, the text is shown as typed.
export function EntryBody({ content }: Props) {
  const [renderer, setRenderer] = useState<Renderer | null>(loadedRenderer);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    if (renderer) {
      return;
    }
    let current = true;
    loadRenderer().then(
      (loaded) => current && setRenderer(() => loaded),
      () => current && setFailed(true),
    );
    return () => {
      current = false;
    };
  }, [renderer]);
  const body = useMemo(() => (renderer ? renderer(content) : undefined), [renderer, content]);
  if (body) {
    return <div class="entry-markdown">{body}</div>;
  }
  return failed || body === null ? (
    <div class="entry-plain">{content}</div>
  ) : (
    <div class="entry-markdown" />
  );
}
