import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { afterEach, describe, expect, test } from 'vitest';
import { EntryEditor } from '../src/components/EntryEditor';
import type { EntryForm } from '../src/entry_form';
import { formatEdit, type FormatKind } from '../src/markdown/format';

// The text after an edit, with the selection shown as [ and ].
function applied(kind: FormatKind, marked: string): string {
  const from = marked.indexOf('[');
  const to = marked.indexOf(']') - 1;
  const value = marked.replace('[', '').replace(']', '');
  const edit = formatEdit(kind, value, from, to);
  const result = value.slice(0, edit.from) + edit.text + value.slice(edit.to);
  return `${result.slice(0, edit.selectFrom)}[${result.slice(edit.selectFrom, edit.selectTo)}]${result.slice(edit.selectTo)}`;
}

describe('what each button does to the text', () => {
  test.each<[FormatKind, string, string]>([
    ['bold', '今天[很好]。', '今天**[很好]**。'],
    ['bold', '今天[]。', '今天**[]**。'],
    ['italic', '[慢慢来]', '*[慢慢来]*'],
    ['italic', '[]', '*[]*'],
    ['heading', '上午\n跑[]步\n下午', '上午\n## 跑[]步\n下午'],
    ['heading', '## 跑[]步', '跑[]步'],
    ['list', '[牛奶\n面包]', '- [牛奶\n- 面包]'],
    ['list', '[- 牛奶\n- 面包]', '[牛奶\n面包]'],
    ['list', '[牛奶\n]面包', '- [牛奶]\n面包'],
    ['quote', '他说：[慢慢来]', '> 他说：[慢慢来]'],
    ['quote', '[]', '> []'],
    ['code', '用 [ls] 看', '用 `[ls]` 看'],
    ['code', '[]', '`[]`'],
    ['code', '写了：\n[a = 1\nb = 2]', '写了：\n```\n[a = 1\nb = 2]\n```'],
  ])('%s on %j gives %j', (kind, before, after) => {
    expect(applied(kind, before)).toBe(after);
  });

  test('链接 selects the address to type after the words, or the words to type', () => {
    expect(formatEdit('link', '读了一篇文章', 2, 6)).toEqual({
      from: 2, to: 6, text: '[一篇文章](https://)', selectFrom: 9, selectTo: 17,
    });
    expect(formatEdit('link', '读了', 2, 2)).toEqual({
      from: 2, to: 2, text: '[链接文字](https://)', selectFrom: 3, selectTo: 7,
    });
  });
});

function Editor({ start = '' }: { start?: string }) {
  const [form, setForm] = useState<EntryForm>({ title: '一天', content: start });
  return (
    <>
      <EntryEditor title="写日记" form={form} onChange={setForm} onSave={() => {}} onClose={() => {}} />
      <output data-testid="stored">{form.content}</output>
    </>
  );
}

async function openEditor(start: string) {
  render(<Editor start={start} />);
  const toolbar = await screen.findByRole('toolbar', { name: '格式' });
  const text = screen.getByLabelText('内容') as HTMLTextAreaElement;
  return { toolbar, text, stored: () => screen.getByTestId('stored').textContent };
}

describe('the editor toolbar', () => {
  afterEach(cleanup);

  test('every button has its Chinese name, and the row is one tab stop moved with the arrows', async () => {
    const { toolbar } = await openEditor('');
    const buttons = [...toolbar.querySelectorAll('button')];
    expect(buttons.map((button) => button.getAttribute('aria-label') ?? button.textContent)).toEqual([
      '加粗', '斜体', '标题', '列表', '引用', '链接', '代码', '预览',
    ]);
    expect(buttons.filter((button) => button.tabIndex === 0)).toHaveLength(1);
    buttons[0].focus();
    fireEvent.keyDown(buttons[0], { key: 'ArrowLeft' });
    expect(document.activeElement).toBe(buttons[7]);
    fireEvent.keyDown(buttons[7], { key: 'ArrowRight' });
    expect(document.activeElement).toBe(buttons[0]);
    fireEvent.keyDown(buttons[0], { key: 'End' });
    expect(buttons.filter((button) => button.tabIndex === 0)).toEqual([buttons[7]]);
  });

  test('a button and its shortcut format the selection, or put the marks at the cursor', async () => {
    const { text, stored } = await openEditor('今天很好');
    text.setSelectionRange(2, 4);
    fireEvent.click(screen.getByRole('button', { name: '加粗' }));
    expect(stored()).toBe('今天**很好**');
    expect([text.selectionStart, text.selectionEnd]).toEqual([4, 6]);
    text.setSelectionRange(0, 0);
    fireEvent.keyDown(text, { key: 'i', ctrlKey: true });
    expect(stored()).toBe('**今天**很好**');
    text.setSelectionRange(2, 2);
    fireEvent.keyDown(text, { key: 'k', ctrlKey: true });
    expect(stored()).toBe('**[链接文字](https://)今天**很好**');
  });

  test('nothing changes the text while an input method is composing', async () => {
    const { text, stored } = await openEditor('jin');
    text.setSelectionRange(0, 3);
    fireEvent.compositionStart(text);
    fireEvent.click(screen.getByRole('button', { name: '加粗' }));
    fireEvent.keyDown(text, { key: 'b', ctrlKey: true });
    fireEvent.keyDown(text, { key: 'b', ctrlKey: true, isComposing: true });
    expect(stored()).toBe('jin');
    fireEvent.compositionEnd(text);
    fireEvent.keyDown(text, { key: 'b', ctrlKey: true });
    expect(stored()).toBe('**jin**');
  });

  test('预览 shows the text formatted in place of the text area, and back', async () => {
    const { text } = await openEditor('# 标题\n**粗**');
    const toggle = screen.getByRole('button', { name: '预览' });
    fireEvent.click(toggle);
    expect(toggle.getAttribute('aria-pressed')).toBe('true');
    const shown = await screen.findByRole('region', { name: '预览' });
    expect(shown.querySelector('h2')?.textContent).toBe('标题');
    expect(shown.querySelector('strong')?.textContent).toBe('粗');
    expect(text.style.display).toBe('none');
    fireEvent.click(screen.getByRole('button', { name: '加粗' }));
    expect(text.value).toBe('# 标题\n**粗**');
    fireEvent.click(toggle);
    expect(screen.queryByRole('region', { name: '预览' })).toBeNull();
    expect(text.style.display).toBe('block');
  });
});
