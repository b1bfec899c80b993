import { DEFAULT_AUTO_LOCK_MINUTES } from './store';

// The minutes field's text as the setting: its leading whole number in base 10 (an optional sign,
// then digits; anything after them is ignored), or 5 when that is 0 or there is no number.
export function parseMinutes(text: string): number {
  const value = Number.parseInt(text, 10);
  return Number.isNaN(value) || value === 0 ? DEFAULT_AUTO_LOCK_MINUTES : value;
}
