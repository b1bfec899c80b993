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
    const listCalls = calls.filter((call) => !['get_on_this_day', 'get_habits', 'get_templates'].includes(call.cmd));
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

describe('今日一问', () => {
  beforeEach(() => {
    resetStore();
    appStore.setView('main');
    // An editor the page before left open would open again.
    appStore.takeDraft();
  });
  afterEach(cleanup);

  const habits = (daily_question: boolean) => ({ daily_goal: 0, daily_question, reminder: false, reminder_time: '20:00' });

  test('an empty new entry offers the day’s question, which 用这个问题 makes the title', async () => {
    fakeHost({ get_entries: async () => [first], get_habits: async () => habits(true) });
    render(<DiaryPage />);
    fireEvent.click(await screen.findByLabelText('写日记'));
    const line = await screen.findByTestId('daily-question');
    const { questionOf } = await import('../src/question/daily_question');
    const date = (screen.getByLabelText('日期') as HTMLInputElement).value;
    expect(line.textContent).toBe(`今日一问：${await questionOf(date)}用这个问题`);
    fireEvent.click(screen.getByRole('button', { name: '用这个问题' }));
    expect((screen.getByPlaceholderText('标题 *') as HTMLInputElement).value).toBe(await questionOf(date));
    expect(document.activeElement).toBe(screen.getByLabelText('内容'));
    expect(screen.queryByTestId('daily-question')).toBeNull();
  });

  test('typing, editing an entry, or the setting off, and there is no question', async () => {
    fakeHost({ get_entries: async () => [first], get_habits: async () => habits(true) });
    render(<DiaryPage />);
    fireEvent.click(await screen.findByLabelText('写日记'));
    await screen.findByTestId('daily-question');
    fireEvent.input(screen.getByLabelText('内容'), { target: { value: '今天' } });
    expect(screen.queryByTestId('daily-question')).toBeNull();
    fireEvent.click(screen.getByText('取消'));
    fireEvent.click(await screen.findByText('😊 第一篇'));
    fireEvent.click(screen.getByLabelText('编辑'));
    fireEvent.input(screen.getByPlaceholderText('标题 *'), { target: { value: '' } });
    fireEvent.input(screen.getByLabelText('内容'), { target: { value: '' } });
    await flush();
    expect(screen.queryByTestId('daily-question')).toBeNull();
    cleanup();
    appStore.takeDraft();

    fakeHost({ get_entries: async () => [], get_habits: async () => habits(false) });
    render(<DiaryPage />);
    fireEvent.click(await screen.findByLabelText('写日记'));
    await flush();
    expect(screen.queryByTestId('daily-question')).toBeNull();
  });

  test.each([
    ['2024-01-01', '新年的第一天，你最想对自己说什么？'],
    ['2025-01-01', '新年的第一天，你最想对自己说什么？'],
    ['2024-02-29', '四年才有一次的今天，你想怎样度过？'],
    ['2024-12-31', '一年的最后一晚，你想怎样和这一年告别？'],
  ])('%s has its own question every year', async (date, question) => {
    const { questionOf } = await import('../src/question/daily_question');
    expect(await questionOf(date)).toBe(question);
  });

  test('every day of a leap year has a question of its own', async () => {
    const { questionOf } = await import('../src/question/daily_question');
    const seen = new Set<string>();
    for (let day = new Date(2024, 0, 1); day.getFullYear() === 2024; day.setDate(day.getDate() + 1)) {
      const pad = (value: number) => String(value).padStart(2, '0');
      seen.add(await questionOf(`2024-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`));
    }
    expect(seen.size).toBe(366);
    // March 1 follows February 28 in a common year, as in a leap one.
    expect(await questionOf('2025-03-01')).toBe(await questionOf('2024-03-01'));
  });
});
