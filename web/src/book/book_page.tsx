import { render } from 'preact';
import { errorText, getEntries, invokeCommand } from '../commands';
import { loadMarkdown } from '../markdown/lazy';
import { PrintedEntry } from '../print/PrintedEntry';
import { paperDate } from '../print/paper_date';
import { photosSettled } from '../print/photos_settled';
import type { DiaryEntry } from '../types';
import {
  bookEntries,
  bookMonths,
  monthLabel,
  PAPER_SIZES,
  type BookMonth,
  type BookRequest,
} from './book_request';
import { Paginator, type Block, type Page } from './paginate';

// Each page's text area, inside the paper's edges; the footer sits below it.
const MARGIN_MM = { top: 18, side: 18, bottom: 22 };
// A page box a hair shorter than the paper, so that rounding never spills it onto a second sheet.
const PAPER_SLACK_MM = 1;
// How many blocks are laid out between two reports of progress.
const BLOCKS_A_REPORT = 150;

// The book's title, in its metadata with the tag it was made of; the title page says the tag on a
// line of its own.
export function bookTitle(request: BookRequest, entries: DiaryEntry[], withTag = true): string {
  const first = request.from ?? entries[0]?.date;
  const last = request.to ?? entries[entries.length - 1]?.date;
  const span = first && last ? `${paperDate(first).split(' ')[0]}—${paperDate(last).split(' ')[0]}` : '';
  return `日记 ${span}${withTag && request.tag ? `（${request.tag}）` : ''}`.trim();
}

function element(tag: string, className: string, text?: string): HTMLElement {
  const made = document.createElement(tag);
  made.className = className;
  if (text !== undefined) {
    made.textContent = text;
  }
  return made;
}

// The blocks of one entry: its heading, kept with the first of its text, then each part of its
// text in a copy of the text's own container.
function entryBlocks(article: HTMLElement): Block[] {
  const blocks: Block[] = [];
  const heading = article.querySelector<HTMLElement>('.printed-heading');
  if (heading) {
    blocks.push({ element: heading, keepWithNext: true, whole: true });
  }
  const body = article.querySelector<HTMLElement>('.entry-markdown, .entry-plain');
  if (body?.classList.contains('entry-markdown')) {
    for (const part of [...body.children] as HTMLElement[]) {
      blocks.push({ element: part, wrapper: body });
    }
  } else if (body) {
    blocks.push({ element: body });
  }
  const last = blocks[blocks.length - 1];
  if (last) {
    last.element.classList.add('book-entry-end');
  }
  return blocks;
}

// The whole book on pages: the title page, the contents, then each month from a new page.
async function layOut(
  root: HTMLElement,
  request: BookRequest,
  entries: DiaryEntry[],
  months: BookMonth[],
  staging: HTMLElement,
): Promise<Page[]> {
  const paper = PAPER_SIZES[request.paper];
  // Only the page being filled is laid out; the pages before wait out of the layout, in order, so
  // that filling one costs the same however many came before.
  const shelf = element('div', 'book-shelf');
  shelf.style.display = 'none';
  root.append(shelf);
  let filling: HTMLElement | null = null;
  const newPage = (): Page => {
    if (filling) {
      shelf.append(filling);
    }
    const page = element('section', 'book-page');
    page.style.width = `${paper.width}mm`;
    page.style.height = `${paper.height - PAPER_SLACK_MM}mm`;
    const body = element('div', 'book-body');
    page.append(body, element('footer', 'book-footer'));
    root.append(page);
    filling = page;
    return { page, body };
  };
  const paginator = new Paginator(newPage);
  const title = element('div', 'book-title-page');
  title.append(
    element('h1', 'book-title', bookTitle(request, entries, false)),
    element('p', 'book-count', `共 ${entries.length} 篇`),
  );
  if (request.tag) {
    title.append(element('p', 'book-tag', `标签：${request.tag}`));
  }
  paginator.add({ element: title, whole: true });

  const contentsLines = new Map<string, HTMLElement>();
  paginator.add({
    element: element('h2', 'book-contents-heading', '目录'),
    breakBefore: true,
    keepWithNext: true,
    whole: true,
  });
  for (const month of months) {
    const line = element('div', 'book-contents-line');
    line.append(element('span', 'book-contents-month', monthLabel(month.month)), element('span', 'book-contents-page', '000'));
    contentsLines.set(month.month, line);
    paginator.add({ element: line, whole: true });
  }

  const blocks: { block: Block; month?: string }[] = [];
  const articles = [...staging.querySelectorAll<HTMLElement>('.printed-entry')];
  let next = 0;
  for (const month of months) {
    blocks.push({
      block: {
        element: element('h2', 'book-month', monthLabel(month.month)),
        breakBefore: true,
        keepWithNext: true,
        whole: true,
      },
      month: month.month,
    });
    for (let index = 0; index < month.entries.length; index += 1) {
      for (const block of entryBlocks(articles[next])) {
        blocks.push({ block });
      }
      next += 1;
    }
  }

  const monthPages = new Map<string, number>();
  for (let index = 0; index < blocks.length; index += 1) {
    const { block, month } = blocks[index];
    // A photo's part is laid out once its photo is in; the photos arrive while the text before
    // them is laid out.
    if (block.element.querySelector('img')) {
      await photosSettled(block.element);
    }
    paginator.add(block);
    if (month) {
      monthPages.set(month, paginator.pages.length);
    }
    if (index % BLOCKS_A_REPORT === BLOCKS_A_REPORT - 1) {
      // Told, not waited for: the layout goes on while the window passes it to the dialog.
      invokeCommand('book_progress', { done: index + 1, total: blocks.length }).catch(() => undefined);
    }
  }
  for (const [month, line] of contentsLines) {
    line.lastElementChild!.textContent = String(monthPages.get(month) ?? '');
  }
  if (filling) {
    shelf.append(filling);
  }
  shelf.style.display = '';
  return paginator.pages;
}

// The off-screen view's page: the book the request names, laid out on pages with their numbers,
// then handed to the window to print. Nothing of it is ever on the screen.
export async function showBook(root: HTMLElement, request: BookRequest): Promise<void> {
  try {
    document.documentElement.classList.add('book-mode');
    const paper = PAPER_SIZES[request.paper];
    root.replaceChildren();
    root.className = 'book';
    root.style.setProperty('--book-width', `${paper.width}mm`);
    root.style.setProperty(
      '--book-body-height',
      `${paper.height - PAPER_SLACK_MM - MARGIN_MM.top - MARGIN_MM.bottom}mm`,
    );
    const [all] = await Promise.all([getEntries(), loadMarkdown()]);
    const entries = bookEntries(all, request);
    if (entries.length === 0) {
      await invokeCommand('book_failed', { reason: '所选范围内没有日记' });
      return;
    }
    const months = bookMonths(entries);
    const staging = element('div', 'book-staging');
    root.append(staging);
    render(
      <>
        {entries.map((entry) => (
          <PrintedEntry key={entry.id} entry={entry} />
        ))}
      </>,
      staging,
    );
    const pages = await layOut(root, request, entries, months, staging);
    pages.forEach(({ page }, index) => {
      if (index > 0) {
        page.lastElementChild!.textContent = String(index + 1);
      }
    });
    staging.remove();
    document.title = bookTitle(request, entries);
    await invokeCommand('book_ready', { pages: pages.length, entries: entries.length });
  } catch (reason) {
    await invokeCommand('book_failed', { reason: errorText(reason) }).catch(() => undefined);
  }
}
