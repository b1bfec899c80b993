import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { AppRoot } from '../src/components/AppRoot';
import { loadMainLayout } from '../src/main_layout';
import { paperDate } from '../src/print/paper_date';
import { appStore } from '../src/store';
import type { DiaryEntry } from '../src/types';
import { diaryEntry, fakeHost, resetStore } from './fake_host';

const written: DiaryEntry = {
  ...diaryEntry('id1', '公园'),
  date: '2024-03-01',
  mood: '😊',
  weather: '☀️',
  tags: '工作, 生活',
  content: '**晴**天\n\n  两个空格开头',
};

let printed = 0;

function sheet() {
  return document.querySelector<HTMLElement>('.print-sheet');
}

describe('printing an entry', () => {
  beforeEach(async () => {
    resetStore();
    appStore.setView('main');
    printed = 0;
    fakeHost({
      print_page: async () => {
        printed += 1;
        return { printed: true };
      },
      get_entries: async () => [written],
      get_dashboard: () => new Promise(() => undefined),
      check_has_master_password: async () => true,
    });
    await loadMainLayout();
  });
  afterEach(() => {
    cleanup();
    sheet()?.remove();
  });

  test.each([
    ['2024-03-01', '2024年3月1日 星期五'],
    ['2024-12-29', '2024年12月29日 星期日'],
    ['2025-01-06', '2025年1月6日 星期一'],
  ])('%s is written on paper as %s', (date, expected) => {
    expect(paperDate(date)).toBe(expected);
  });

  test('the button and Ctrl+P put the open entry on the sheet and open the print dialog', async () => {
    appStore.setPage('diary');
    render(<AppRoot />);
    // Nothing open yet: Ctrl+P prints nothing, and never the window itself.
    fireEvent.keyDown(window, { key: 'p', ctrlKey: true });
    fireEvent.click(await screen.findByRole('option', { name: /公园/ }));

    fireEvent.click(screen.getByRole('button', { name: '打印' }));
    await waitFor(() => expect(printed).toBe(1));
    const paper = sheet()!;
    expect(paper.querySelector('h1')?.textContent).toBe('公园');
    expect(paper.querySelector('.printed-meta')?.textContent).toBe('2024年3月1日 星期五 · 😊 ☀️');
    expect([...paper.querySelectorAll('.printed-tags li')].map((tag) => tag.textContent)).toEqual(['工作', '生活']);
    expect(paper.querySelector('strong')?.textContent).toBe('晴');
    expect(paper.textContent).not.toContain('**');

    fireEvent.keyDown(window, { key: 'p', ctrlKey: true });
    await waitFor(() => expect(printed).toBe(2));
    // One sheet, however often it prints.
    expect(document.querySelectorAll('.print-sheet')).toHaveLength(1);

    // On another page Ctrl+P does nothing at all.
    appStore.setPage('settings');
    await screen.findByText('自动锁定（分钟）');
    fireEvent.keyDown(window, { key: 'p', ctrlKey: true });
    await new Promise((settle) => setTimeout(settle, 20));
    expect(printed).toBe(2);
    expect(appStore.snapshot.page).toBe('settings');
  });
});
