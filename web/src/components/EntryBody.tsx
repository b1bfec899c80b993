import { useMemo } from 'preact/hooks';
import { useMarkdown } from '../markdown/use_markdown';

interface Props {
  content: string;
}

// An entry's text, formatted. Until the Markdown chunk has arrived (once, a few milliseconds)
// nothing is drawn, so that the marks never flash; if it cannot arrive, or the text nests deeper
// than the parser follows, the text is shown as typed.
export function EntryBody({ content }: Props) {
  const { chunk, failed } = useMarkdown();
  const body = useMemo(() => (chunk ? chunk.renderMarkdown(content) : undefined), [chunk, content]);
  if (body) {
    return <div class="entry-markdown">{body}</div>;
  }
  return failed || body === null ? (
    <div class="entry-plain">{content}</div>
  ) : (
    <div class="entry-markdown" />
  );
}
