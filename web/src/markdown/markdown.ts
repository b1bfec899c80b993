// The Markdown chunk: everything of formatting that the lock screen and the list never need.
export { renderMarkdown } from './render';
export { FormatToolbar } from './FormatToolbar';
