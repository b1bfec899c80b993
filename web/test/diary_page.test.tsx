import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { DiaryPage } from '../src/components/DiaryPage';
import { appStore } from '../src/store';
import type { DiaryEntry } from '../src/types';
import { diaryEntry, fakeHost, resetStore } from './fake_host';

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

const entry = diaryEntry;

const first = entry('a', '第一篇', { tags: ' 生活 ,,工作,', content: '第一行\n  第二行' });
// Markup in every field the page shows.
const second = entry('b', '<img src=x onerror="window.hacked=1">', {
  content: '</script><script>window.hacked=2</script><img src=x onerror="window.hacked=3">',
  mood: '<img src=x onerror="window.hacked=4">',
  weather: '<svg onload="window.hacked=5"></svg>',
  tags: '<img src=x onerror="window.hacked=6">,</script>',
  date: '<b>2024</b>',
});

function host(list: DiaryEntry[] = [first, second]) {
  return fakeHost({
    get_entries: async () => list,
    search_entries: async () => [second],
    create_entry: async () => first,
    update_entry: async () => null,
    delete_entry: async () => null,
  });
}

describe('DiaryPage', () => {
  beforeEach(() => {
    resetStore();
    appStore.setView('main');
  });
  afterEach(cleanup);

  test('empty list and nothing selected show their hints', async () => {
    host([]);
    render(<DiaryPage />);
    expect(await screen.findByText('暂无日记')).toBeTruthy();
    expect(screen.getByText('选择一篇日记查看，或点击 + 创建新日记')).toBeTruthy();
  });

  test('a selected entry shows its pills and keeps its line breaks; user text stays text', async () => {
    host();
    render(<DiaryPage />);
    fireEvent.click(await screen.findByText('😊 第一篇'));
    expect(screen.getByText('生活')).toBeTruthy();
    expect(screen.getByText('工作')).toBeTruthy();
    // The text is drawn once its renderer has arrived; each typed line stays a line, with the
    // spaces it was typed with.
    const drawn = await screen.findByText(/第一行/);
    expect(drawn.innerHTML).toBe('第一行<br>  第二行');
    expect(drawn.className).toBe('kept-spaces');
    fireEvent.click(screen.getByText(`${second.mood} ${second.title}`));
    expect(await screen.findByText(second.content)).toBeTruthy();
    expect(screen.getByText('<img src=x onerror="window.hacked=6">')).toBeTruthy();
    expect(document.querySelector('img, script, b, svg[onload]')).toBeNull();
    expect((window as { hacked?: number }).hacked).toBeUndefined();
  });

  test('search sends the keyword as typed; an empty box lists everything again', async () => {
    const calls = host();
    render(<DiaryPage />);
    const box = await screen.findByPlaceholderText('搜索...');
    fireEvent.input(box, { target: { value: '  ' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    fireEvent.input(box, { target: { value: '' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    await flush();
    const listCalls = calls.filter((call) => call.cmd !== 'get_on_this_day');
    expect(listCalls.map((call) => [call.cmd, call.args])).toEqual([
      ['get_entries', {}],
      ['search_entries', { keyword: '  ' }],
      ['get_entries', {}],
    ]);
  });

  test('a new entry starts with the default mood and local today, and needs a title', async () => {
    const calls = host();
    appStore.applySettings({ auto_lock_minutes: 5, default_mood: '😴' });
    render(<DiaryPage />);
    fireEvent.click(await screen.findByLabelText('写日记'));
    expect(screen.getByText('写日记')).toBeTruthy();
    fireEvent.click(screen.getByText('保存'));
    expect(appStore.snapshot.error).toBe('请输入标题');

    fireEvent.input(screen.getByPlaceholderText('标题 *'), { target: { value: '新的一天' } });
    fireEvent.click(screen.getByText('保存'));
    await waitFor(() => expect(screen.queryByText('保存')).toBeNull());
    const sent = calls.find((call) => call.cmd === 'create_entry');
    expect(sent?.args.req).toMatchObject({ title: '新的一天', content: '', mood: '😴', weather: '☀️' });
    expect(sent?.args.req).not.toHaveProperty('tags');
  });

  test('saving an edit closes the editor, reloads and clears the selection', async () => {
    const calls = host();
    render(<DiaryPage />);
    fireEvent.click(await screen.findByText('😊 第一篇'));
    fireEvent.click(screen.getByLabelText('编辑'));
    expect(screen.getByText('编辑日记')).toBeTruthy();
    fireEvent.click(screen.getByText('保存'));
    await waitFor(() => expect(screen.getByText('选择一篇日记查看，或点击 + 创建新日记')).toBeTruthy());
    expect(calls.find((call) => call.cmd === 'update_entry')?.args.req).toEqual({
      id: 'a',
      title: '第一篇',
      content: first.content,
      mood: '😊',
      weather: '☀️',
      tags: first.tags,
      date: '2024-03-09',
    });
    expect(calls.filter((call) => call.cmd === 'get_entries')).toHaveLength(2);
  });

  test('deleting asks first; only "删除" sends it, and the selection clears', async () => {
    const calls = host();
    render(<DiaryPage />);
    fireEvent.click(await screen.findByText('😊 第一篇'));
    fireEvent.click(screen.getByLabelText('删除'));
    expect(screen.getByText('删除这篇日记？')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByText('删除这篇日记？')).toBeNull();
    fireEvent.click(screen.getByLabelText('删除'));
    fireEvent.click(screen.getByText('取消'));
    expect(calls.some((call) => call.cmd === 'delete_entry')).toBe(false);

    fireEvent.click(screen.getByLabelText('删除'));
    fireEvent.click(screen.getByText('删除'));
    await waitFor(() => expect(screen.getByText('选择一篇日记查看，或点击 + 创建新日记')).toBeTruthy());
    expect(calls.find((call) => call.cmd === 'delete_entry')?.args).toEqual({ id: 'a' });
  });

  test('a long diary draws only the items in view', async () => {
    const many = Array.from({ length: 10_000 }, (_, index) => entry(`id${index}`, `第${index}篇`));
    host(many);
    render(<DiaryPage />);
    await screen.findByText('😊 第0篇');
    const drawn = screen.getAllByRole('option');
    expect(drawn.length).toBeLessThan(100);
    expect(drawn[0].getAttribute('aria-setsize')).toBe('10000');
  });

  test('an editor left open when the page goes away opens again with its text', async () => {
    host();
    const { unmount } = render(<DiaryPage />);
    fireEvent.click(await screen.findByLabelText('写日记'));
    fireEvent.input(screen.getByPlaceholderText('写下今天的故事...'), { target: { value: '没写完' } });
    unmount();
    render(<DiaryPage />);
    expect((screen.getByPlaceholderText('写下今天的故事...') as HTMLTextAreaElement).value).toBe('没写完');
    expect(appStore.takeDraft()).toBeUndefined();
  });
});
