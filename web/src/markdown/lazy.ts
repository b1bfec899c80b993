// The Markdown renderer is its own chunk, fetched when an entry is first shown: the lock screen
// and the list never need it.
import type { ComponentChild } from 'preact';

export type Renderer = (source: string) => ComponentChild[] | null;

let loading: Promise<Renderer> | null = null;
let loaded: Renderer | null = null;

export function loadedRenderer(): Renderer | null {
  return loaded;
}

export function loadRenderer(): Promise<Renderer> {
  loading ??= import('./render').then((module) => {
    loaded = module.renderMarkdown;
    return loaded;
  });
  return loading;
}
