import { describe, expect, test } from 'vitest';
import { parseMinutes } from '../src/settings_form';

describe('the minutes field', () => {
  test.each([
    ['15', 15],
    ['0', 5],
    ['', 5],
    ['abc', 5],
    ['75', 75],
    ['-3', -3],
    ['+7', 7],
    ['12abc', 12],
    ['3.9', 3],
    [' 8', 8],
  ])('%j reads as %d', (text, minutes) => {
    expect(parseMinutes(text)).toBe(minutes);
  });
});
