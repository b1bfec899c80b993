import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { DiaryPage } from '../src/components/DiaryPage';
import type { DayActivity } from '../src/types';
import { diaryEntry, fakeHost, openOnFixedDay } from './fake_host';

const entry = (id: string, date: string, title: string, content = '第一行\n第二行') =>
  diaryEntry(id, title, { date, content });

// "Today" is 2026-12-16, a Wednesday.
const entries = [
  entry('a', '2026-12-16', '今天'),
  entry('b', '2026-12-03', '三号'),
  entry('c', '2026-12-03', '三号又一篇'),
  entry('d', '2026-11-30', '上个月'),
];
const lastYear = entry('y', '2025-12-16', '去年今天', '\n  去年的第一行\n第二行');

function host() {
  return fakeHost({
    get_entries: async () => entries,
    search_entries: async () => [entries[1]],
    get_on_this_day: async () => [lastYear],
    get_activity: async (args) => {
      const days: DayActivity[] = [
        { date: '2026-11-30', entries: 1, characters: 3, moods: [{ mood: '😊', count: 1 }] },
        { date: '2026-12-03', entries: 2, characters: 6, moods: [{ mood: '😢', count: 2 }] },
        { date: '2026-12-16', entries: 1, characters: 3, moods: [{ mood: '😊', count: 1 }] },
      ];
      return days.filter((day) => day.date >= String(args.from) && day.date <= String(args.to));
    },
  });
}

const titles = () => screen.queryAllByRole('option').map((option) => option.getAttribute('aria-label'));
const cell = (label: RegExp | string) => screen.getByRole('gridcell', { name: label });

describe('the calendar and 那年今日', () => {
  beforeEach(openOnFixedDay);
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  test('the calendar lists the month, then a chosen day; the title returns to the month', async () => {
    const calls = host();
    render(<DiaryPage />);
    await waitFor(() => expect(titles()).toHaveLength(4));
    fireEvent.click(screen.getByRole('button', { name: '日历' }));
    expect(screen.getByRole('button', { name: '日历' }).getAttribute('aria-pressed')).toBe('true');

    await screen.findByRole('gridcell', { name: '12月3日，2 篇，😢' });
    expect(calls.find((call) => call.cmd === 'get_activity')?.args).toEqual({ from: '2026-12-01', to: '2026-12-31' });
    expect(titles()).toEqual(['今天，2026-12-16', '三号，2026-12-03', '三号又一篇，2026-12-03']);
    expect(cell(/^12月16日/).getAttribute('aria-current')).toBe('date');
    // December 2026 starts on a Tuesday: one empty cell before the 1st.
    const firstRow = screen.getAllByRole('row')[1];
    expect(firstRow.querySelectorAll('td')[0].getAttribute('role')).toBeNull();
    expect(firstRow.querySelectorAll('td')[1].getAttribute('data-date')).toBe('2026-12-01');

    fireEvent.click(cell('12月3日，2 篇，😢'));
    expect(titles()).toEqual(['三号，2026-12-03', '三号又一篇，2026-12-03']);
    expect(cell('12月3日，2 篇，😢').getAttribute('aria-selected')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: '2026年12月，列出整月' }));
    expect(titles()).toHaveLength(3);

    fireEvent.click(screen.getByRole('button', { name: '上个月' }));
    await screen.findByRole('gridcell', { name: '11月30日，1 篇，😊' });
    expect(titles()).toEqual(['上个月，2026-11-30']);
    fireEvent.click(screen.getByRole('button', { name: '日历' }));
    expect(screen.queryByRole('grid')).toBeNull();
    expect(titles()).toHaveLength(4);

    // A search closes the calendar, whose marks count the whole diary; opening it ends the search.
    fireEvent.click(screen.getByRole('button', { name: '日历' }));
    const box = screen.getByRole('textbox', { name: '搜索日记' }) as HTMLInputElement;
    fireEvent.input(box, { target: { value: '三号' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(screen.queryByRole('grid')).toBeNull();
    await waitFor(() => expect(calls.some((call) => call.cmd === 'search_entries')).toBe(true));
    fireEvent.click(screen.getByRole('button', { name: '日历' }));
    expect(box.value).toBe('');
    // Still on November, now from the whole diary again rather than the search's one match.
    await waitFor(() => expect(titles()).toEqual(['上个月，2026-11-30']));
  });

  test('the grid is one tab stop moved by the arrows, the page keys and Home/End', async () => {
    host();
    render(<DiaryPage />);
    fireEvent.click(await screen.findByRole('button', { name: '日历' }));
    await screen.findByRole('gridcell', { name: '12月3日，2 篇，😢' });
    const stops = () => screen.getAllByRole('gridcell').filter((day) => day.tabIndex === 0);
    expect(stops().map((day) => day.dataset.date)).toEqual(['2026-12-16']);

    const steps: [string, string][] = [
      ['ArrowLeft', '2026-12-15'],
      ['ArrowUp', '2026-12-08'],
      ['Home', '2026-12-07'],
      ['End', '2026-12-13'],
      ['ArrowDown', '2026-12-20'],
      ['PageUp', '2026-11-20'],
      ['ArrowRight', '2026-11-21'],
      ['PageDown', '2026-12-21'],
    ];
    for (const [key, date] of steps) {
      fireEvent.keyDown(stops()[0], { key });
      await waitFor(() => expect(document.activeElement?.getAttribute('data-date')).toBe(date));
      expect([key, stops().map((day) => day.dataset.date)]).toEqual([key, [date]]);
      expect(cell(new RegExp(`^${Number(date.slice(5, 7))}月${Number(date.slice(8))}日`)).getAttribute('aria-selected')).toBe('true');
    }
    // From the 31st, the month before ends on its 30th; moving past the month's end goes on into
    // the next.
    for (const [key, date] of [
      ['ArrowDown', '2026-12-28'],
      ['ArrowRight', '2026-12-29'],
      ['ArrowRight', '2026-12-30'],
      ['ArrowRight', '2026-12-31'],
      ['PageUp', '2026-11-30'],
      ['ArrowRight', '2026-12-01'],
    ]) {
      fireEvent.keyDown(document.activeElement!, { key });
      await waitFor(() => expect(document.activeElement?.getAttribute('data-date')).toBe(date));
    }
  });

  test('那年今日 shows last year under the hint, and a card opens its entry', async () => {
    const calls = host();
    render(<DiaryPage />);
    const card = await screen.findByRole('button', { name: /^2025年\s*😊 去年今天/ });
    expect(calls.find((call) => call.cmd === 'get_on_this_day')?.args).toEqual({ date: '2026-12-16' });
    expect(card.textContent).toContain('去年的第一行');
    expect(card.textContent).not.toContain('第二行');
    fireEvent.click(card);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('😊 去年今天');
  });
});
