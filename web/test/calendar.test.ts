import { describe, expect, test } from 'vitest';
import {
  HEATMAP_WEEKS,
  addDays,
  heatmapWeeks,
  levelScale,
  monthLabels,
  monthRange,
  monthWeeks,
  shiftMonth,
  weekdayOf,
} from '../src/calendar';

describe('month grid', () => {
  // Months of 2024 whose 1st falls on each weekday, Monday to Sunday, and their lengths.
  test.each([
    [2024, 1, 0, 31, 5],
    [2024, 10, 1, 31, 5],
    [2024, 5, 2, 31, 5],
    [2024, 2, 3, 29, 5],
    [2024, 11, 4, 30, 5],
    [2024, 6, 5, 30, 5],
    [2024, 9, 6, 30, 6],
    [2021, 2, 0, 28, 4],
  ])('%i-%i starts on weekday %i, has %i days in %i weeks', (year, month, weekday, days, weeks) => {
    const grid = monthWeeks({ year, month });
    expect(grid).toHaveLength(weeks);
    expect(grid.every((week) => week.length === 7)).toBe(true);
    const cells = grid.flat();
    expect(cells.findIndex((cell) => cell !== null)).toBe(weekday);
    const dates = cells.filter((cell) => cell !== null);
    expect(dates).toHaveLength(days);
    expect(dates[0]).toBe(monthRange({ year, month })[0]);
    expect(dates.at(-1)).toBe(monthRange({ year, month })[1]);
    // Every day stands under its own weekday.
    cells.forEach((cell, index) => cell && expect(weekdayOf(cell)).toBe(index % 7));
  });

  test('leap Februaries and month steps across year ends', () => {
    expect(monthRange({ year: 2024, month: 2 })).toEqual(['2024-02-01', '2024-02-29']);
    expect(monthRange({ year: 2100, month: 2 })).toEqual(['2100-02-01', '2100-02-28']);
    expect(monthRange({ year: 2000, month: 2 })).toEqual(['2000-02-01', '2000-02-29']);
    expect(shiftMonth({ year: 2024, month: 12 }, 1)).toEqual({ year: 2025, month: 1 });
    expect(shiftMonth({ year: 2024, month: 1 }, -1)).toEqual({ year: 2023, month: 12 });
    expect(shiftMonth({ year: 2024, month: 3 }, -14)).toEqual({ year: 2023, month: 1 });
    expect(addDays('2024-02-28', 1)).toBe('2024-02-29');
    expect(addDays('2024-12-31', 1)).toBe('2025-01-01');
    expect(addDays('2025-03-01', -1)).toBe('2025-02-28');
  });
});

describe('heatmap', () => {
  test.each(['2026-12-16', '2026-12-14', '2026-12-20', '2024-02-29', '2025-01-01'])(
    'the weeks up to %s: Monday on top, today in the last column, nothing after it',
    (today) => {
      const weeks = heatmapWeeks(today);
      expect(weeks).toHaveLength(HEATMAP_WEEKS);
      for (const week of weeks) {
        expect(week).toHaveLength(7);
        week.forEach((date, row) => date && expect(weekdayOf(date)).toBe(row));
      }
      const days = weeks.flat().filter((date) => date !== null);
      // Consecutive days with no gap, ending today.
      days.forEach((date, index) => index > 0 && expect(addDays(days[index - 1], 1)).toBe(date));
      expect(days.at(-1)).toBe(today);
      expect(weeks[0][0]).toBe(addDays(today, -weekdayOf(today) - 52 * 7));
      expect(weeks.at(-1)?.slice(weekdayOf(today) + 1).every((date) => date === null)).toBe(true);
    },
  );

  test('month labels stand over the week each month begins in', () => {
    const weeks = heatmapWeeks('2026-12-16');
    const labels = monthLabels(weeks);
    expect(labels.map((label) => label.month)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
    for (const { week, month } of labels) {
      expect(weeks[week].some((date) => date?.endsWith(`-${String(month).padStart(2, '0')}-01`))).toBe(true);
    }
  });

  test('five steps: none, then the quarters of the days written', () => {
    const level = levelScale([0, 10, 20, 30, 40, 50, 60, 70, 80]);
    expect([0, 10, 20, 30, 40, 50, 60, 70, 80, 1000].map(level)).toEqual([0, 1, 1, 1, 2, 2, 3, 3, 4, 4]);
    expect(levelScale([])(5)).toBe(1);
    expect(levelScale([7, 7, 7])(7)).toBe(1);
  });
});
