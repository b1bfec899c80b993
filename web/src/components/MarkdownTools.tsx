import type { RefObject } from 'preact';
import { useMarkdown } from '../markdown/use_markdown';
import { formatRow } from '../styles';

interface Props {
  field: RefObject<HTMLTextAreaElement>;
  preview: boolean;
  onPreview: (preview: boolean) => void;
}

// The formatting toolbar comes with the Markdown chunk; until then its place is kept, so that
// the text below does not move when it appears.
export function MarkdownTools(props: Props) {
  const { chunk } = useMarkdown();
  return chunk ? <chunk.FormatToolbar {...props} /> : <div style={formatRow} />;
}
