import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { Sidebar } from '../src/components/Sidebar';
import { appStore } from '../src/store';
import { fakeHost, resetStore } from './fake_host';

describe('Sidebar', () => {
  beforeEach(resetStore);
  afterEach(cleanup);

  test('navigation sets the page and sends no command', () => {
    const calls = fakeHost({});
    render(<Sidebar />);
    for (const [label, page] of [
      ['仪表盘', 'dashboard'],
      ['设置', 'settings'],
      ['设置', 'settings'],
      ['日记', 'diary'],
    ] as const) {
      fireEvent.click(screen.getByText(label));
      expect(appStore.snapshot.page).toBe(page);
      expect(screen.getByText(label).closest('[aria-current]')).toBeTruthy();
    }
    expect(calls).toEqual([]);
  });

  test('a failed lock shows its text and stays unlocked', async () => {
    fakeHost({ lock: () => Promise.reject('内部错误') });
    appStore.setView('main');
    render(<Sidebar />);
    fireEvent.click(screen.getByText('锁定'));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(appStore.snapshot).toMatchObject({ view: 'main', error: '内部错误' });
  });
});
