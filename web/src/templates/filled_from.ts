import type { EntryTemplate } from '../types';
import { fillPlaceholders } from './placeholders';

// The title and content a template gives an entry begun at `now`.
export function filledFrom(template: EntryTemplate, now: Date): { title: string; content: string } {
  return { title: fillPlaceholders(template.title, now), content: fillPlaceholders(template.content, now) };
}
