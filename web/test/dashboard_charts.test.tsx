import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { DashboardPage } from '../src/components/DashboardPage';
import { moodsByMonth } from '../src/components/MoodBars';
import { appStore } from '../src/store';
import type { DayActivity } from '../src/types';
import { fakeHost, openOnFixedDay } from './fake_host';

const day = (date: string, moods: [string, number][], characters = 10): DayActivity => ({
  date,
  entries: moods.reduce((sum, [, count]) => sum + count, 0),
  characters,
  moods: moods.map(([mood, count]) => ({ mood, count })),
});

const activity = [
  day('2025-12-01', [['😊', 5]]),
  day('2025-12-14', [['😢', 1]]),
  day('2026-01-31', [['😊', 1], ['😢', 1]]),
  day('2026-12-16', [['😢', 2]], 500),
];

describe('dashboard charts', () => {
  beforeEach(openOnFixedDay);
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  test('moods are counted per month over the last twelve, oldest first', () => {
    const months = moodsByMonth(activity, '2026-12-16');
    expect(months.map(({ month }) => `${month.year}-${month.month}`)).toEqual([
      '2026-1', '2026-2', '2026-3', '2026-4', '2026-5', '2026-6',
      '2026-7', '2026-8', '2026-9', '2026-10', '2026-11', '2026-12',
    ]);
    expect(months[0].total).toBe(2);
    expect([...months[0].moods]).toEqual([['😊', 1], ['😢', 1]]);
    expect(months[11].total).toBe(2);
    // December 2025 is thirteen months back: outside the bars, inside the heatmap.
    expect(months.reduce((sum, month) => sum + month.total, 0)).toBe(4);
  });

  test('the page asks once for everything its charts draw, and a tag opens a search', async () => {
    const calls = fakeHost({
      get_dashboard: async () => ({ total_entries: 9, this_month: 2, streak_days: 1, total_words: 530, mood_stats: [] }),
      get_activity: async () => activity,
      get_tag_stats: async () => [{ tag: '旅行', count: 3 }],
    });
    render(<DashboardPage />);
    await screen.findByTestId('heatmap');
    // The heatmap starts on Monday 2025-12-15; the bars on 2026-01-01.
    expect(calls.find((call) => call.cmd === 'get_activity')?.args).toEqual({ from: '2025-12-15', to: '2026-12-16' });
    expect(document.querySelector('[data-date="2025-12-14"]')).toBeNull();
    expect(document.querySelector('[data-date="2026-12-16"]')?.getAttribute('data-level')).toBe('2');
    expect(document.querySelector('[data-date="2026-12-15"]')?.getAttribute('data-level')).toBe('0');

    const heatmap = screen.getByRole('group', { name: /^写作热力图/ });
    fireEvent.focus(heatmap);
    await screen.findByText('2026年12月16日：2 篇，500 字', { selector: 'p' });
    fireEvent.keyDown(heatmap, { key: 'ArrowLeft' });
    await screen.findByText('2026年12月9日：没有日记', { selector: 'p' });
    fireEvent.keyDown(heatmap, { key: 'Home' });
    await screen.findByText('2025年12月15日：没有日记', { selector: 'p' });

    const bars = screen.getByRole('group', { name: /^近 12 个月的心情/ });
    fireEvent.focus(bars);
    await screen.findByText('2026年12月：2 篇，😢 2', { selector: 'p' });
    fireEvent.keyDown(bars, { key: 'Home' });
    await screen.findByText('2026年1月：2 篇，😢 1、😊 1', { selector: 'p' });

    fireEvent.click(screen.getByRole('button', { name: '旅行 3' }));
    await waitFor(() => expect(appStore.snapshot.page).toBe('diary'));
    expect(appStore.snapshot.diaryRequest).toEqual({ search: '旅行' });
  });
});
