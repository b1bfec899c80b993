// Lays a flow of blocks out on pages of a fixed size, so that the book knows its page numbers
// before it is printed: WebKit prints each page box as one sheet, and knows nothing of footers or
// of the contents' numbers.

export interface Block {
  element: HTMLElement;
  // Starts a new page (a month does).
  breakBefore?: boolean;
  // Stays on the page of the block after it (a heading does).
  keepWithNext?: boolean;
  // Never cut between two pages (a heading, a line of the contents).
  whole?: boolean;
  // Blocks of one entry's text sit in a copy of this element on each page they reach, so that
  // the text's own styles hold.
  wrapper?: HTMLElement;
}

export interface Page {
  page: HTMLElement;
  body: HTMLElement;
}

// Whether everything in the page's body is inside it.
const fits = (body: HTMLElement) => body.scrollHeight <= body.clientHeight + 1;

// The characters of an element's text, and a range over its first `count` of them.
function textNodes(element: Node): Text[] {
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  const nodes: Text[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    nodes.push(node as Text);
  }
  return nodes;
}

function rangeBefore(element: HTMLElement, nodes: Text[], count: number): Range {
  const range = document.createRange();
  range.setStart(element, 0);
  let left = count;
  for (const node of nodes) {
    if (left <= node.length) {
      range.setEnd(node, left);
      return range;
    }
    left -= node.length;
  }
  range.setEnd(element, element.childNodes.length);
  return range;
}

// Lists and quotations are cut between their items; anything else with text, between characters.
const CUT_BETWEEN_CHILDREN = new Set(['UL', 'OL', 'BLOCKQUOTE']);

export class Paginator {
  readonly pages: Page[] = [];
  private readonly wrappers = new WeakMap<HTMLElement, HTMLElement>();
  private kept: HTMLElement | null = null;

  constructor(private readonly newPage: () => Page) {
    this.pages.push(newPage());
  }

  private get current(): Page {
    return this.pages[this.pages.length - 1];
  }

  private get empty(): boolean {
    return this.current.body.childElementCount === 0;
  }

  private turn(): void {
    this.pages.push(this.newPage());
    this.kept = null;
  }

  // Where a block goes on the current page: into its entry's wrapper there, made if need be.
  private sink(block: Block): HTMLElement {
    const body = this.current.body;
    if (!block.wrapper) {
      return body;
    }
    const last = body.lastElementChild as HTMLElement | null;
    if (last && this.wrappers.get(last) === block.wrapper) {
      return last;
    }
    const copy = block.wrapper.cloneNode(false) as HTMLElement;
    this.wrappers.set(copy, block.wrapper);
    body.append(copy);
    return copy;
  }

  private place(block: Block, element: HTMLElement): boolean {
    const sink = this.sink(block);
    sink.append(element);
    if (fits(this.current.body)) {
      return true;
    }
    element.remove();
    if (sink !== this.current.body && sink.childElementCount === 0) {
      sink.remove();
    }
    return false;
  }

  add(block: Block): void {
    if (block.breakBefore && !this.empty) {
      this.turn();
    }
    let element: HTMLElement | null = block.element;
    let fresh = this.empty;
    while (element) {
      if (this.place(block, element)) {
        this.kept = block.keepWithNext ? element : null;
        return;
      }
      const tail: HTMLElement | null = block.whole ? null : this.cut(block, element);
      if (tail) {
        this.turn();
        element = tail;
        fresh = true;
        continue;
      }
      if (fresh) {
        // Taller than a page and not to be cut (a photo): it goes alone, drawn to fit.
        this.sink(block).append(element);
        element.classList.add('book-oversize');
        this.kept = null;
        return;
      }
      // To the next page, with the heading it must not be parted from.
      const kept = this.kept && this.kept.parentElement === this.current.body ? this.kept : null;
      kept?.remove();
      this.turn();
      if (kept) {
        this.current.body.append(kept);
      }
      fresh = true;
    }
  }

  // Puts as much of `element` on the current page as fits there and gives back the rest, or
  // nothing when none of it fits.
  private cut(block: Block, element: HTMLElement): HTMLElement | null {
    if (CUT_BETWEEN_CHILDREN.has(element.tagName) && element.childElementCount > 1) {
      return this.cutBetweenChildren(block, element);
    }
    if (element.querySelector('img, table, [role="img"]')) {
      return null;
    }
    return this.cutText(block, element);
  }

  private cutBetweenChildren(block: Block, element: HTMLElement): HTMLElement | null {
    const head = element.cloneNode(false) as HTMLElement;
    const children = [...element.children] as HTMLElement[];
    let taken = 0;
    const sink = this.sink(block);
    sink.append(head);
    for (const child of children) {
      head.append(child);
      if (!fits(this.current.body)) {
        element.prepend(child);
        break;
      }
      taken += 1;
    }
    if (taken === 0) {
      head.remove();
      if (sink !== this.current.body && sink.childElementCount === 0) {
        sink.remove();
      }
      return null;
    }
    // What is left of the list goes on, still counted from where it was.
    for (const child of children.slice(taken + 1)) {
      element.append(child);
    }
    if (element.tagName === 'OL') {
      element.setAttribute('start', String(Number(element.getAttribute('start') ?? '1') + taken));
    }
    return element;
  }

  private cutText(block: Block, element: HTMLElement): HTMLElement | null {
    const nodes = textNodes(element);
    const total = nodes.reduce((sum, node) => sum + node.length, 0);
    if (total < 2) {
      return null;
    }
    const sink = this.sink(block);
    const head = (count: number) => {
      const copy = element.cloneNode(false) as HTMLElement;
      copy.append(rangeBefore(element, nodes, count).cloneContents());
      return copy;
    };
    // The most characters that fit, found by halving.
    let low = 0;
    let high = total - 1;
    while (low < high) {
      const middle = Math.ceil((low + high) / 2);
      const trial = head(middle);
      sink.append(trial);
      const fitted = fits(this.current.body);
      trial.remove();
      if (fitted) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    if (low === 0) {
      if (sink !== this.current.body && sink.childElementCount === 0) {
        sink.remove();
      }
      return null;
    }
    // Western words are not cut in two: the cut goes back to the space before, when near.
    const text = nodes.map((node) => node.data).join('');
    const space = text.lastIndexOf(' ', low);
    const count = space > low - 24 && space > 0 && /[A-Za-z0-9]/.test(text[low] ?? '') ? space + 1 : low;
    sink.append(head(count));
    rangeBefore(element, nodes, count).deleteContents();
    return element;
  }
}
