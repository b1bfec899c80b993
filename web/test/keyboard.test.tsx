import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { AppRoot } from '../src/components/AppRoot';
import { DiaryPage } from '../src/components/DiaryPage';
import { EmojiPicker } from '../src/components/EmojiPicker';
import { listTarget } from '../src/components/EntryList';
import { loadMainLayout } from '../src/main_layout';
import { appStore } from '../src/store';
import type { DiaryEntry } from '../src/types';
import { diaryEntry, fakeHost, resetStore } from './fake_host';

const CHOICES = ['😊', '😢', '😡', '😴'] as const;

function Picker({ start }: { start?: string }) {
  const [value, setValue] = useState<string | undefined>(start);
  return (
    <EmojiPicker
      label="心情"
      labelSize={12}
      labelGap={4}
      choices={CHOICES}
      value={value}
      size={22}
      gap={4}
      fade={false}
      onPick={setValue}
    />
  );
}

const entry = (index: number) => diaryEntry(`id${index}`, `第${index}篇`);

function diaryHost(list: DiaryEntry[]) {
  return fakeHost({
    get_entries: async () => list,
    create_entry: async () => list[0],
    delete_entry: async () => null,
    lock: async () => null,
    get_dashboard: () => new Promise(() => undefined),
    check_has_master_password: async () => true,
  });
}

const radios = () => screen.getAllByRole('radio');
const tabStops = () => radios().filter((radio) => radio.tabIndex === 0);
const checked = () => radios().find((radio) => radio.getAttribute('aria-checked') === 'true')?.textContent;

describe('keyboard', () => {
  beforeEach(() => {
    resetStore();
    appStore.setView('main');
  });
  afterEach(cleanup);

  test('an emoji row is one tab stop, and the arrows, Home and End choose as they move', () => {
    render(<Picker />);
    // Nothing chosen yet: the first emoji takes the tab stop.
    expect(tabStops().map((radio) => radio.textContent)).toEqual(['😊']);

    const steps: [string, string][] = [
      ['ArrowRight', '😢'],
      ['ArrowDown', '😡'],
      ['End', '😴'],
      ['ArrowRight', '😊'],
      ['ArrowLeft', '😴'],
      ['Home', '😊'],
      ['ArrowUp', '😴'],
    ];
    for (const [key, expected] of steps) {
      fireEvent.keyDown(document.activeElement === document.body ? tabStops()[0] : document.activeElement!, { key });
      expect([key, checked(), document.activeElement?.textContent]).toEqual([key, expected, expected]);
      expect(tabStops().map((radio) => radio.textContent)).toEqual([expected]);
    }
  });

  test('Space and Enter choose the focused emoji; a chosen one holds the tab stop', () => {
    render(<Picker start="😡" />);
    expect(tabStops().map((radio) => radio.textContent)).toEqual(['😡']);
    fireEvent.keyDown(radios()[1], { key: ' ' });
    expect(checked()).toBe('😢');
    fireEvent.keyDown(radios()[3], { key: 'Enter' });
    expect(checked()).toBe('😴');
  });

  test.each([
    // key, from, count, page rows, expected
    ['ArrowDown', -1, 5, 3, 0],
    ['ArrowUp', -1, 5, 3, 0],
    ['ArrowDown', 4, 5, 3, 4],
    ['ArrowUp', 0, 5, 3, 0],
    ['Home', 3, 5, 3, 0],
    ['End', 1, 5, 3, 4],
    ['PageDown', -1, 5, 3, 3],
    ['PageDown', 3, 5, 3, 4],
    ['PageUp', 4, 5, 3, 1],
    ['PageUp', 1, 5, 3, 0],
    ['ArrowDown', -1, 0, 3, undefined],
    ['a', 1, 5, 3, undefined],
  ])('the list moves %s from %i of %i (%i rows a page) to %s', (key, from, count, rows, expected) => {
    expect(listTarget(key, from, count, rows)).toBe(expected);
  });

  test('the entry list is one tab stop whose keys select, show and keep the entry in view', async () => {
    diaryHost(Array.from({ length: 500 }, (_, index) => entry(index)));
    render(<DiaryPage />);
    const list = await screen.findByRole('listbox', { name: '日记列表' });
    expect(list.tabIndex).toBe(0);
    expect(screen.getAllByRole('option').every((option) => option.tabIndex < 0)).toBe(true);

    list.focus();
    fireEvent.keyDown(list, { key: 'ArrowDown' });
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('😊 第0篇');
    fireEvent.keyDown(list, { key: 'ArrowDown' });
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('😊 第1篇');

    // The last item is far out of the drawn window until the selection brings it in.
    expect(document.getElementById('entry-option-id499')).toBeNull();
    fireEvent.keyDown(list, { key: 'End' });
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('😊 第499篇');
    fireEvent.scroll(list);
    await waitFor(() => expect(list.getAttribute('aria-activedescendant')).toBe('entry-option-id499'));
    const active = document.getElementById('entry-option-id499')!;
    expect(active.getAttribute('aria-selected')).toBe('true');
    expect(active.getAttribute('aria-label')).toBe('第499篇，2024-03-09');
    expect(document.activeElement).toBe(list);
  });

  test('a confirmation holds focus until it closes, then gives it back to its opener', async () => {
    diaryHost([entry(0), entry(1)]);
    render(<DiaryPage />);
    fireEvent.click(await screen.findByText('😊 第0篇'));
    const bin = screen.getByRole('button', { name: '删除' });
    bin.focus();
    fireEvent.click(bin);

    const dialog = screen.getByRole('alertdialog', { name: '删除这篇日记？' });
    const cancel = screen.getByRole('button', { name: '取消' });
    const confirm = screen.getByText('删除', { selector: 'button' });
    await waitFor(() => expect(document.activeElement).toBe(cancel));
    expect(dialog.getAttribute('aria-modal')).toBe('true');

    fireEvent.keyDown(window, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(confirm);
    fireEvent.keyDown(window, { key: 'Tab' });
    expect(document.activeElement).toBe(cancel);
    // Focus that a click on the backdrop dropped comes back in on the next Tab, and Shift+Tab
    // from the box itself (a click on its text) goes to its last control.
    cancel.blur();
    fireEvent.keyDown(window, { key: 'Tab' });
    expect(document.activeElement).toBe(cancel);
    dialog.focus();
    fireEvent.keyDown(window, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(confirm);

    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(document.activeElement).toBe(bin);
  });

  test('after a delete takes its button away, focus lands on the list', async () => {
    const calls = diaryHost([entry(0), entry(1)]);
    render(<DiaryPage />);
    fireEvent.click(await screen.findByText('😊 第0篇'));
    screen.getByRole('button', { name: '删除' }).focus();
    fireEvent.click(screen.getByRole('button', { name: '删除' }));
    fireEvent.click(screen.getByText('删除', { selector: 'button' }));
    await waitFor(() => expect(calls.some((call) => call.cmd === 'delete_entry')).toBe(true));
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('listbox')));
  });

  test('the editor opens on its title, cancels with Escape, saves with Ctrl+Enter', async () => {
    const calls = diaryHost([entry(0)]);
    render(<DiaryPage />);
    const plus = await screen.findByRole('button', { name: '写日记' });
    plus.focus();
    fireEvent.click(plus);
    const title = screen.getByRole('textbox', { name: '标题' });
    await waitFor(() => expect(document.activeElement).toBe(title));

    fireEvent.keyDown(title, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(plus);
    expect(calls.some((call) => call.cmd === 'create_entry')).toBe(false);

    fireEvent.click(plus);
    fireEvent.input(screen.getByRole('textbox', { name: '标题' }), { target: { value: '键盘写的' } });
    // Pressed twice, or held, before the answer: written once.
    const content = screen.getByRole('textbox', { name: '内容' });
    fireEvent.keyDown(content, { key: 'Enter', ctrlKey: true });
    fireEvent.keyDown(content, { key: 'Enter', ctrlKey: true });
    fireEvent.keyDown(content, { key: 'Enter', ctrlKey: true, repeat: true });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    const created = calls.filter((call) => call.cmd === 'create_entry');
    expect(created).toHaveLength(1);
    expect(created[0].args.req).toMatchObject({ title: '键盘写的' });
  });

  test('Ctrl+N and Ctrl+F reach the diary from another page; Ctrl+L locks', async () => {
    const calls = diaryHost([entry(0)]);
    appStore.setPage('dashboard');
    // As in the app, the main layout's chunk is here before the diary is unlocked.
    await loadMainLayout();
    render(<AppRoot />);
    fireEvent.keyDown(window, { key: 'n', ctrlKey: true });
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('textbox', { name: '标题' })));
    expect(appStore.snapshot.page).toBe('diary');
    // Behind an open dialog the page's own keys do nothing.
    fireEvent.keyDown(window, { key: 'f', ctrlKey: true });
    expect(screen.getByRole('dialog')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });

    appStore.setPage('settings');
    await screen.findByText('自动锁定（分钟）');
    fireEvent.keyDown(window, { key: 'f', ctrlKey: true });
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('textbox', { name: '搜索日记' })));

    fireEvent.keyDown(window, { key: 'l', ctrlKey: true });
    expect(await screen.findByText('输入主密码解锁')).toBeTruthy();
    expect(calls.some((call) => call.cmd === 'lock')).toBe(true);
  });
});
