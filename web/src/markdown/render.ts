// An entry's Markdown turned into Preact elements. The parser's tokens are mapped one by one to a
// fixed set of elements, so nothing an entry holds can become markup of its own: raw HTML is
// never parsed, and a link keeps its address only for the schemes a browser outside may open.
import MarkdownIt from 'markdown-it';
import { h, type ComponentChild } from 'preact';
import { photoReference } from '../photos';
import { EntryPhoto } from './EntryPhoto';

type Token = ReturnType<InstanceType<typeof MarkdownIt>['parse']>[number];

const parser = new MarkdownIt('default', { html: false, breaks: true, linkify: true });
// Leading spaces in a diary indent a line; they never make it a block of code.
parser.disable('code');
// Only addresses written with their scheme become links: "readme.md" stays a file name.
parser.linkify.set({ fuzzyLink: false, fuzzyEmail: false });

// At its nesting limit the parser drops the rest of the text without a word; an entry that goes
// that deep is shown as typed instead.
const tokenize = parser.block.tokenize.bind(parser.block);
parser.block.tokenize = (state, startLine, endLine) => {
  if (state.level >= parser.options.maxNesting) {
    (state.env as { tooDeep?: boolean }).tooDeep = true;
  }
  tokenize(state, startLine, endLine);
};

const openableSchemes = ['http:', 'https:', 'mailto:'];

function openableLink(href: string): boolean {
  try {
    return openableSchemes.includes(new URL(href).protocol);
  } catch {
    return false;
  }
}

interface Frame {
  tag: string | null;
  props: Record<string, unknown> | null;
  children: ComponentChild[];
}

// The spaces a person typed stay as typed: an element whose text holds a run of them, a tab or a
// line's indentation keeps them (see `.kept-spaces`). Only such elements do, since text that keeps
// its spaces takes longer to lay out.
const spaceRun = /[ \t]{2}|\t/;
const keptSpaces = 'kept-spaces';
const indentation = /^[ \t]*/;

// Marks the innermost element being built, a tight list's item for its hidden paragraph.
function keepSpaces(stack: Frame[]): void {
  let place = stack.length - 1;
  while (place > 0 && stack[place].tag === null) {
    place -= 1;
  }
  if (place === 0) {
    return;
  }
  const frame = stack[place];
  const existing = typeof frame.props?.class === 'string' ? frame.props.class : '';
  if (!existing.split(' ').includes(keptSpaces)) {
    frame.props = { ...frame.props, class: existing === '' ? keptSpaces : `${existing} ${keptSpaces}` };
  }
}

function holdsSpaceRun(tokens: Token[]): boolean {
  return tokens.some((token) =>
    token.type === 'text' || token.type === 'code_inline'
      ? spaceRun.test(token.content)
      : token.children !== null && holdsSpaceRun(token.children),
  );
}

// The parser drops the indentation of a paragraph's lines; a paragraph of the entry's own level,
// where nothing but the person put spaces before a line, gets each line's back from the source.
// Whether any line had some.
function indentLines(inline: Token, lines: string[]): boolean {
  const children = inline.children;
  const map = inline.map;
  if (!children || !map) {
    return false;
  }
  const breaks = children.filter((child) => child.type === 'softbreak' || child.type === 'hardbreak').length;
  // A code span across lines hides a line break; the lines can then not be told apart.
  if (breaks !== map[1] - map[0] - 1) {
    return false;
  }
  let indented = false;
  let line = map[0];
  const withIndents: Token[] = [];
  const startLine = () => {
    const spaces = indentation.exec(lines[line] ?? '')?.[0] ?? '';
    if (spaces !== '') {
      indented = true;
      withIndents.push({ type: 'text', content: spaces, nesting: 0, children: null } as Token);
    }
  };
  startLine();
  for (const child of children) {
    withIndents.push(child);
    if (child.type === 'softbreak' || child.type === 'hardbreak') {
      line += 1;
      startLine();
    }
  }
  if (indented) {
    inline.children = withIndents;
  }
  return indented;
}

// Blank lines beyond the one that separates two blocks are drawn as the empty lines they are.
function blankLinesBefore(start: number, lines: string[]): number {
  let count = 0;
  for (let line = start - 1; line >= 0 && lines[line].trim() === ''; line -= 1) {
    count += 1;
  }
  return count;
}

function blankLines(count: number): ComponentChild {
  return h('div', { class: 'blank-lines', 'aria-hidden': 'true' }, Array.from({ length: count }, () => h('br', null)));
}

// Headings in an entry's text sit a level under its title, the page's h1.
const headingBase = 1;
const deepestHeading = 6;

const blockTags: Record<string, string> = {
  bullet_list_open: 'ul',
  ordered_list_open: 'ol',
  list_item_open: 'li',
  blockquote_open: 'blockquote',
  table_open: 'table',
  thead_open: 'thead',
  tbody_open: 'tbody',
  tr_open: 'tr',
  th_open: 'th',
  td_open: 'td',
  strong_open: 'strong',
  em_open: 'em',
  s_open: 'del',
};

const taskMarker = /^\[([ xX])\][ \t]/;

function alignment(token: Token): Record<string, unknown> | null {
  const style = token.attrGet('style');
  const match = typeof style === 'string' ? /^text-align:(left|center|right)$/.exec(style) : null;
  return match ? { style: { textAlign: match[1] } } : null;
}

function opened(token: Token): Frame {
  switch (token.type) {
    case 'paragraph_open':
      // A tight list's items hold their text without a paragraph around it.
      return { tag: token.hidden ? null : 'p', props: null, children: [] };
    case 'heading_open': {
      const level = Math.min(Number(token.tag.slice(1)) + headingBase, deepestHeading);
      return { tag: `h${level}`, props: null, children: [] };
    }
    case 'ordered_list_open': {
      const start = token.attrGet('start');
      return { tag: 'ol', props: start === null ? null : { start: Number(start) }, children: [] };
    }
    case 'th_open':
    case 'td_open':
      return { tag: blockTags[token.type] ?? null, props: alignment(token), children: [] };
    case 'link_open': {
      const href = token.attrGet('href');
      if (typeof href === 'string' && openableLink(href)) {
        return {
          tag: 'a',
          props: { href, target: '_blank', rel: 'noopener noreferrer' },
          children: [],
        };
      }
      return { tag: null, props: null, children: [] };
    }
    default:
      return { tag: blockTags[token.type] ?? null, props: null, children: [] };
  }
}

// Elements nest no deeper than this: past it, what a mark would have wrapped joins its parent,
// so that a text of thousands of nested marks cannot exhaust the stack that draws it.
const deepestElement = 40;

function append(into: ComponentChild[], children: ComponentChild[]): void {
  for (const child of children) {
    into.push(child);
  }
}

function close(frame: Frame, parent: Frame): void {
  if (frame.tag === null) {
    append(parent.children, frame.children);
  } else {
    parent.children.push(h(frame.tag, frame.props, frame.children));
  }
}

// Drawn by the page rather than by the theme, which draws a box that cannot be changed faintly:
// the page's own keeps the contrast every other control has.
function checkbox(done: boolean): ComponentChild {
  return h('span', {
    role: 'checkbox',
    'aria-checked': done ? 'true' : 'false',
    'aria-readonly': 'true',
    'aria-label': done ? '已完成' : '未完成',
    class: done ? 'task-box done' : 'task-box',
  });
}

// A list item that begins "[ ] " or "[x] " is a task: its marker becomes a box that cannot be
// changed here, since the entry's text is its only record.
function taskOf(inline: Token): boolean | null {
  const first = inline.children?.[0];
  if (!first || first.type !== 'text') {
    return null;
  }
  const match = taskMarker.exec(first.content);
  if (!match) {
    return null;
  }
  first.content = first.content.slice(match[0].length);
  return match[1] !== ' ';
}

// The words of an image's description, its marks left out.
function described(token: Token): string {
  return (token.children ?? []).map((child) => (child.type === 'image' ? described(child) : child.content)).join('');
}

// A photo of the diary is drawn; any other image's description is shown as the text it holds,
// since the page loads nothing from elsewhere.
function image(token: Token): ComponentChild {
  const alt = described(token);
  const photo = photoReference.exec(String(token.attrGet('src') ?? ''));
  return photo ? h(EntryPhoto, { id: photo[1], alt }) : alt;
}

function leaf(token: Token): ComponentChild {
  switch (token.type) {
    case 'text':
      return token.content;
    case 'softbreak':
    case 'hardbreak':
      return h('br', null);
    case 'code_inline':
      return h('code', null, token.content);
    case 'fence':
    case 'code_block':
      return h('pre', null, h('code', null, token.content.replace(/\n$/, '')));
    case 'hr':
      return h('hr', null);
    case 'image':
      return image(token);
    default:
      return token.content;
  }
}

function build(tokens: Token[], lines: string[] | null, depth = 0): ComponentChild[] {
  const root: Frame = { tag: null, props: null, children: [] };
  const stack: Frame[] = [root];
  let blocks = 0;
  for (let index = 0; index < tokens.length; index += 1) {
    const token = tokens[index];
    const top = stack[stack.length - 1];
    if (lines && stack.length === 1 && token.map && token.nesting >= 0) {
      const blank = blankLinesBefore(token.map[0], lines) - (blocks === 0 ? 0 : 1);
      if (blank > 0) {
        root.children.push(blankLines(blank));
      }
      blocks += 1;
    }
    if (token.type === 'inline') {
      const indented = lines !== null && stack.length === 2 && top.tag === 'p' && indentLines(token, lines);
      if (indented || holdsSpaceRun(token.children ?? [])) {
        keepSpaces(stack);
      }
      append(top.children, build(token.children ?? [], null, depth + stack.length));
    } else if (token.nesting === 1) {
      const frame =
        depth + stack.length > deepestElement
          ? { tag: null, props: null, children: [] }
          : opened(token);
      if (token.type === 'list_item_open') {
        const inline = tokens[index + 2];
        const done = tokens[index + 1]?.type === 'paragraph_open' && inline?.type === 'inline'
          ? taskOf(inline)
          : null;
        if (done !== null && frame.tag !== null) {
          frame.props = { class: 'task' };
          frame.children.push(checkbox(done));
        }
      }
      stack.push(frame);
    } else if (token.nesting === -1 && stack.length > 1) {
      stack.pop();
      close(top, stack[stack.length - 1]);
    } else {
      top.children.push(leaf(token));
    }
  }
  return root.children;
}

// Past this length an entry is shown as typed: formatting it would hold the window for seconds
// (a tenth of a second at this length here), where plain text is drawn at once.
const longestFormatted = 200_000;

// The entry's elements, or null when its text is better shown as typed.
export function renderMarkdown(source: string): ComponentChild[] | null {
  if (source.length > longestFormatted) {
    return null;
  }
  const env: { tooDeep?: boolean } = {};
  const tokens = parser.parse(source, env);
  // Split at line ends as the parser counts them, whose lines the tokens' maps number.
  return env.tooDeep ? null : build(tokens, source.split(/\r\n?|\n/));
}
