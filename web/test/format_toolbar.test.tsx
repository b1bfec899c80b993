import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { afterEach, describe, expect, test } from 'vitest';
import { EntryEditor } from '../src/components/EntryEditor';
import type { EntryForm } from '../src/entry_form';
import { formatEdit, type FormatKind } from '../src/markdown/format';
import { appStore } from '../src/store';
import { fakeHost, resetStore } from './fake_host';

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
      '加粗', '斜体', '标题', '列表', '引用', '链接', '代码', '插入图片', '预览',
    ]);
    expect(buttons.filter((button) => button.tabIndex === 0)).toHaveLength(1);
    buttons[0].focus();
    fireEvent.keyDown(buttons[0], { key: 'ArrowLeft' });
    expect(document.activeElement).toBe(buttons[8]);
    fireEvent.keyDown(buttons[8], { key: 'ArrowRight' });
    expect(document.activeElement).toBe(buttons[0]);
    fireEvent.keyDown(buttons[0], { key: 'End' });
    expect(buttons.filter((button) => button.tabIndex === 0)).toEqual([buttons[8]]);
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

// A drop of files, as the window delivers one; the test DOM's own drag events carry no data.
function dropFiles(target: HTMLElement, files: File[]): void {
  const event = new Event('drop', { bubbles: true, cancelable: true });
  Object.defineProperty(event, 'dataTransfer', { value: { files, types: ['Files'] } });
  target.dispatchEvent(event);
}

describe('photos put into the text', () => {
  const id = '0f8fad5b-d9cb-469f-a165-70867728950e';
  afterEach(() => {
    cleanup();
    resetStore();
  });

  test('插入图片 asks the window for a file and refers to the kept photo on a line of its own', async () => {
    const calls = fakeHost({
      choose_photo: () => Promise.resolve({ path: '/home/me/湖.jpg' }),
      add_photo: () => Promise.resolve({ id, width: 800, height: 600, bytes: 1000 }),
    });
    const { text, stored } = await openEditor('早上去了湖边。后来');
    text.setSelectionRange(7, 7);
    fireEvent.click(screen.getByRole('button', { name: '插入图片' }));
    await waitFor(() => expect(stored()).toBe(`早上去了湖边。\n![](media:${id})\n后来`));
    expect(calls.map((call) => call.cmd)).toEqual(['choose_photo', 'add_photo']);
    expect(calls[1].args).toEqual({ path: '/home/me/湖.jpg' });
    // The cursor follows the reference, so that the next photo or word comes after it.
    const cursor = `早上去了湖边。\n![](media:${id})`.length;
    expect([text.selectionStart, text.selectionEnd]).toEqual([cursor, cursor]);
  });

  test('a chooser closed without a file changes nothing; a photo that cannot be read says why', async () => {
    fakeHost({ choose_photo: () => Promise.resolve(null) });
    const { text, stored } = await openEditor('原文');
    fireEvent.click(screen.getByRole('button', { name: '插入图片' }));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(stored()).toBe('原文');

    fakeHost({
      choose_photo: () => Promise.resolve({ path: '/home/me/坏.jpg' }),
      add_photo: () => Promise.reject('图片无法读取: 文件已损坏或不完整'),
    });
    fireEvent.click(screen.getByRole('button', { name: '插入图片' }));
    await waitFor(() => expect(appStore.snapshot.error).toBe('图片无法读取: 文件已损坏或不完整'));
    expect(text.value).toBe('原文');
  });

  test('images pasted or dropped become photos in order; other files and text are left alone', async () => {
    const added: unknown[] = [];
    let next = 0;
    const ids = [id, '1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4bed'];
    fakeHost({
      add_photo: (args) => {
        added.push(args);
        return Promise.resolve({ id: ids[next++], width: 1, height: 1, bytes: 1 });
      },
    });
    const { text, stored } = await openEditor('');
    // The toolbar listens on the text once its effects have run, a frame after it is drawn.
    await new Promise((resolve) => setTimeout(resolve, 20));
    const png = new File([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], 'a.png', { type: 'image/png' });
    const pdf = new File(['%PDF'], 'b.pdf', { type: 'application/pdf' });
    fireEvent.paste(text, { clipboardData: { files: [png, pdf], types: ['Files'] } });
    await waitFor(() => expect(stored()).toBe(`![](media:${id})`));
    expect(added).toEqual([{ data: 'iVBORw==' }]);
    dropFiles(text, [pdf, png]);
    await waitFor(() => expect(stored()).toBe(`![](media:${id})\n![](media:${ids[1]})`));
    dropFiles(text, [pdf]);
    expect(added).toHaveLength(2);
  });
});
