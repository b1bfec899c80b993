import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { TagSection } from '../src/tags/TagSection';
import { tagNameProblem } from '../src/tags/tag_name';
import type { TagStat } from '../src/types';
import { fakeHost, resetStore } from './fake_host';

// A diary's tags as the back end keeps them, changed by the calls the section makes.
function diaryTags(start: TagStat[]) {
  let tags = start;
  const calls = fakeHost({
    get_tag_stats: async () => tags,
    rename_tag: async ({ from, to }) => {
      const moved = tags.find((tag) => tag.tag === from)!;
      tags = tags.filter((tag) => tag.tag !== from);
      const onto = tags.find((tag) => tag.tag === to);
      tags = onto ? tags.map((tag) => (tag === onto ? { tag: tag.tag, count: tag.count + moved.count } : tag)) : [...tags, { tag: to as string, count: moved.count }];
      return { entries: moved.count };
    },
    delete_tag: async ({ tag }) => {
      const gone = tags.find((each) => each.tag === tag)!;
      tags = tags.filter((each) => each !== gone);
      return { entries: gone.count };
    },
  });
  return calls;
}

const START: TagStat[] = [
  { tag: '旅行', count: 3 },
  { tag: '周末', count: 2 },
  { tag: '读书，笔记', count: 1 },
];

describe('标签', () => {
  beforeEach(resetStore);
  afterEach(cleanup);

  test.each([
    ['旅行', undefined],
    ['  my trip ', undefined],
    ['读书，笔记', undefined],
    ['   ', '标签名不能为空'],
    ['出游,周末', '标签名不能包含英文逗号'],
  ])('the name %j', (name, problem) => {
    expect(tagNameProblem(name)).toBe(problem);
  });

  test('lists every tag with its count, and renames one from the keyboard', async () => {
    const calls = diaryTags(START);
    render(<TagSection />);
    await screen.findByText('旅行');
    expect(screen.getByText('3 篇')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: '重命名标签 旅行' }));
    const field = (await screen.findByTestId('tag-field')) as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    expect(field.value).toBe('旅行');
    fireEvent.input(field, { target: { value: '出游,远方' } });
    fireEvent.submit(field.form!);
    await screen.findByText('标签名不能包含英文逗号');
    expect(calls.some((call) => call.cmd === 'rename_tag')).toBe(false);
    fireEvent.input(field, { target: { value: ' 出游 ' } });
    fireEvent.submit(field.form!);
    await screen.findByText('已更新 3 篇日记');
    expect(calls.find((call) => call.cmd === 'rename_tag')?.args).toEqual({ from: '旅行', to: '出游' });
    await screen.findByText('出游');
    expect(screen.queryByText('旅行')).toBeNull();
  });

  test('a new name another tag has says the two become one, and merging picks from the others', async () => {
    const calls = diaryTags(START);
    render(<TagSection />);
    fireEvent.click(await screen.findByRole('button', { name: '重命名标签 周末' }));
    fireEvent.input(await screen.findByTestId('tag-field'), { target: { value: '旅行' } });
    await screen.findByText('已有标签「旅行」，两者将合并为一个，共涉及 2 篇日记。');
    fireEvent.click(screen.getByRole('button', { name: '取消' }));
    await waitFor(() => expect(screen.queryByTestId('tag-dialog')).toBeNull());

    fireEvent.click(screen.getByRole('button', { name: '合并标签 读书，笔记' }));
    const choice = (await screen.findByTestId('tag-field')) as HTMLSelectElement;
    expect([...choice.options].map((option) => option.value)).toEqual(['旅行', '周末']);
    fireEvent.change(choice, { target: { value: '周末' } });
    fireEvent.click(screen.getByRole('button', { name: '合并' }));
    await screen.findByText('已更新 1 篇日记');
    expect(calls.find((call) => call.cmd === 'rename_tag')?.args).toEqual({ from: '读书，笔记', to: '周末' });
    await waitFor(() => expect(screen.getAllByText('3 篇')).toHaveLength(2));
  });

  test('deleting asks first, and only then takes the tag out', async () => {
    const calls = diaryTags(START);
    render(<TagSection />);
    fireEvent.click(await screen.findByRole('button', { name: '删除标签 周末' }));
    await screen.findByText('这个标签会从 2 篇日记中移除，日记本身不会删除。');
    expect(calls.some((call) => call.cmd === 'delete_tag')).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: '删除' }));
    await screen.findByText('已更新 2 篇日记');
    expect(calls.find((call) => call.cmd === 'delete_tag')?.args).toEqual({ tag: '周末' });
    expect(screen.queryByText('周末')).toBeNull();
  });
});
