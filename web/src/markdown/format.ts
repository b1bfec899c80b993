// What each formatting button does to the text being written: which stretch of the text it
// replaces, with what, and what is selected afterwards. Pure, so the editor can hand the change
// to the browser's own editing, where Ctrl+Z undoes it.

export type FormatKind = 'bold' | 'italic' | 'heading' | 'list' | 'quote' | 'link' | 'code';

export interface Edit {
  from: number;
  to: number;
  text: string;
  selectFrom: number;
  selectTo: number;
}

// Marks around the selection, or, with nothing selected, a pair of marks with the cursor
// between them, ready to type into.
function wrap(value: string, from: number, to: number, before: string, after: string): Edit {
  const inner = value.slice(from, to);
  const start = from + before.length;
  return { from, to, text: `${before}${inner}${after}`, selectFrom: start, selectTo: start + inner.length };
}

// A mark at the start of every line the selection touches; when each of them has it already,
// it comes off instead.
function prefixLines(value: string, from: number, to: number, mark: string): Edit {
  const lineStart = value.lastIndexOf('\n', from - 1) + 1;
  const nextBreak = value.indexOf('\n', to > from && value[to - 1] === '\n' ? to - 1 : to);
  const lineEnd = nextBreak === -1 ? value.length : nextBreak;
  const lines = value.slice(lineStart, lineEnd).split('\n');
  const marked = lines.every((line) => line.startsWith(mark));
  const text = lines.map((line) => (marked ? line.slice(mark.length) : `${mark}${line}`)).join('\n');
  const shift = marked ? -mark.length : mark.length;
  const selectFrom = Math.max(lineStart, from + shift);
  return {
    from: lineStart,
    to: lineEnd,
    text,
    selectFrom,
    selectTo: from === to ? selectFrom : lineStart + text.length,
  };
}

function link(value: string, from: number, to: number): Edit {
  const words = value.slice(from, to);
  const address = 'https://';
  if (words === '') {
    const placeholder = '链接文字';
    return { from, to, text: `[${placeholder}](${address})`, selectFrom: from + 1, selectTo: from + 1 + placeholder.length };
  }
  const start = from + words.length + 3;
  return { from, to, text: `[${words}](${address})`, selectFrom: start, selectTo: start + address.length };
}

function code(value: string, from: number, to: number): Edit {
  const inner = value.slice(from, to);
  if (!inner.includes('\n')) {
    return wrap(value, from, to, '`', '`');
  }
  // Lines of code become a fenced block, each fence on a line of its own.
  const before = from === 0 || value[from - 1] === '\n' ? '```\n' : '\n```\n';
  const after = inner.endsWith('\n') ? '```\n' : '\n```';
  return wrap(value, from, to, before, after);
}

export function formatEdit(kind: FormatKind, value: string, from: number, to: number): Edit {
  switch (kind) {
    case 'bold':
      return wrap(value, from, to, '**', '**');
    case 'italic':
      return wrap(value, from, to, '*', '*');
    case 'heading':
      return prefixLines(value, from, to, '## ');
    case 'list':
      return prefixLines(value, from, to, '- ');
    case 'quote':
      return prefixLines(value, from, to, '> ');
    case 'link':
      return link(value, from, to);
    case 'code':
      return code(value, from, to);
  }
}
