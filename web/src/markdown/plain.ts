// An entry's Markdown read as plain text, for the places that show a line of it without
// formatting. It works line by line with patterns, so that the parser stays out of the start-up
// bundle; what it leaves of a rare construct is at worst a stray mark.

const blockMark = /^\s{0,3}(?:#{1,6}\s+|>\s?|[-*+]\s+(?:\[[ xX]\]\s+)?|\d{1,9}[.)]\s+(?:\[[ xX]\]\s+)?)/;
const fenceLine = /^\s{0,3}(?:```|~~~)/;
const ruleLine = /^\s{0,3}([-*_])(?:\s*\1){2,}\s*$/;
const tableRule = /^\s*\|?\s*:?-+:?\s*(?:\|\s*:?-+:?\s*)*\|?\s*$/;

const inlineMarks: [RegExp, string][] = [
  [/!\[([^\]]*)\]\([^)]*\)/g, '$1'],
  [/\[([^\]]*)\]\([^)]*\)/g, '$1'],
  [/<((?:https?|mailto):[^>\s]+)>/g, '$1'],
  [/`([^`]+)`/g, '$1'],
  [/(\*\*|__)(?=\S)(.+?)(?<=\S)\1/g, '$2'],
  [/~~(?=\S)(.+?)(?<=\S)~~/g, '$1'],
  [/\*(?=\S)(.+?)(?<=\S)\*/g, '$1'],
  [/(^|[^\p{L}\p{N}_])_(?=\S)(.+?)(?<=\S)_(?![\p{L}\p{N}_])/gu, '$1$2'],
];

// A backslash-escaped mark is an ordinary character: it is set aside while the marks come off.
const escaped = /\\([!-/:-@[-`{-~])/g;
const setAside = /\uE000(\d+)\uE001/g;

export function plainLine(line: string): string {
  if (fenceLine.test(line) || ruleLine.test(line) || tableRule.test(line)) {
    return '';
  }
  let text = line;
  for (let previous = ''; previous !== text; ) {
    previous = text;
    text = text.replace(blockMark, '');
  }
  const tableRow = text.trimStart().startsWith('|');
  if (tableRow) {
    text = text.replace(/\s*\|\s*/g, ' ');
  }
  text = text.replace(escaped, (_, mark: string) => `\uE000${mark.charCodeAt(0)}\uE001`);
  for (const [pattern, replacement] of inlineMarks) {
    text = text.replace(pattern, replacement);
  }
  // The spaces the person typed stay, a line's indentation among them; a table row's come from
  // its pipes.
  const plain = text.replace(setAside, (_, code: string) => String.fromCharCode(Number(code)));
  return tableRow ? plain.trim() : plain.trimEnd();
}

// More of a line than one line of a card can show is never looked at, so that no pattern runs
// over a line of megabytes.
const longestShown = 400;

// The first line of an entry that still says something once its marks are off.
export function plainFirstLine(content: string): string {
  for (const line of content.split('\n')) {
    const text = plainLine(line.slice(0, longestShown));
    if (text.trim() !== '') {
      return text;
    }
  }
  return '';
}
