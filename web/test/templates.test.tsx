import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { DiaryPage } from '../src/components/DiaryPage';
import { appStore } from '../src/store';
import { TemplateSection } from '../src/templates/TemplateSection';
import { fillPlaceholders } from '../src/templates/placeholders';
import type { EntryTemplate } from '../src/types';
import { diaryEntry, fakeHost, resetStore } from './fake_host';

const morning: EntryTemplate = { id: 't1', name: '晨间', title: '{日期} 的早晨', content: '## {星期} {时间}\n\n- ', is_default: false };
const evening: EntryTemplate = { id: 't2', name: '晚间', title: '今天', content: '三件好事：{心情}', is_default: true };

describe('模板', () => {
  beforeEach(() => {
    resetStore();
    appStore.setView('main');
    appStore.takeDraft();
  });
  afterEach(cleanup);

  test.each([
    ['{日期}', '2027年1月4日'],
    ['{星期}，{时间}', '星期一，08:05'],
    ['{日期}{日期}', '2027年1月4日2027年1月4日'],
    ['{心情} {日期 } {} {{时间}}', '{心情} {日期 } {} {08:05}'],
  ])('%j is filled as %j', (text, filled) => {
    expect(fillPlaceholders(text, new Date(2027, 0, 4, 8, 5))).toBe(filled);
  });

  test('settings list the templates, and make, edit and delete them', async () => {
    let stored: EntryTemplate[] = [morning];
    const calls = fakeHost({
      get_templates: async () => stored,
      save_template: async ({ template }) => {
        const given = template as Partial<EntryTemplate>;
        const saved = { ...given, id: given.id ?? 't3' } as EntryTemplate;
        stored = [...stored.filter((each) => each.id !== saved.id), saved];
        return saved;
      },
      delete_template: async ({ id }) => {
        stored = stored.filter((each) => each.id !== id);
        return null;
      },
    });
    render(<TemplateSection />);
    fireEvent.click(await screen.findByTestId('new-template'));
    expect(document.activeElement).toBe(screen.getByTestId('template-name'));
    fireEvent.click(screen.getByRole('button', { name: '保存' }));
    await screen.findByText('请给模板起个名字');
    fireEvent.input(screen.getByTestId('template-name'), { target: { value: ' 晚间 ' } });
    fireEvent.input(screen.getByTestId('template-content'), { target: { value: '三件好事' } });
    fireEvent.click(screen.getByTestId('template-default'));
    fireEvent.click(screen.getByRole('button', { name: '保存' }));
    await screen.findByText('默认');
    expect(calls.find((call) => call.cmd === 'save_template')?.args).toEqual({
      template: { name: '晚间', title: '', content: '三件好事', is_default: true },
    });

    fireEvent.click(screen.getByRole('button', { name: '编辑模板 晨间' }));
    expect((screen.getByTestId('template-title') as HTMLInputElement).value).toBe('{日期} 的早晨');
    fireEvent.input(screen.getByTestId('template-title'), { target: { value: '早' } });
    fireEvent.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(calls.filter((call) => call.cmd === 'save_template')).toHaveLength(2));
    expect(calls.filter((call) => call.cmd === 'save_template')[1].args).toEqual({ template: { ...morning, title: '早' } });

    fireEvent.click(await screen.findByRole('button', { name: '删除模板 晚间' }));
    fireEvent.click(screen.getByRole('button', { name: '删除' }));
    await waitFor(() => expect(screen.queryByText('晚间')).toBeNull());
    expect(calls.find((call) => call.cmd === 'delete_template')?.args).toEqual({ id: 't3' });
  });

  test('a new entry starts from the default template, and another replaces it only when asked', async () => {
    fakeHost({ get_entries: async () => [], get_templates: async () => [morning, evening] });
    render(<DiaryPage />);
    await waitFor(() => undefined);
    fireEvent.click(await screen.findByLabelText('写日记'));
    const title = screen.getByPlaceholderText('标题 *') as HTMLInputElement;
    await waitFor(() => expect(title.value).toBe('今天'));
    expect((screen.getByLabelText('内容') as HTMLTextAreaElement).value).toBe('三件好事：{心情}');

    fireEvent.change(screen.getByLabelText('模板'), { target: { value: 't1' } });
    await screen.findByText('换成模板「晨间」？已写的标题和内容会被替换。');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: '保留' }));
    fireEvent.click(screen.getByRole('button', { name: '保留' }));
    expect(title.value).toBe('今天');
    expect(document.activeElement).toBe(title);
    fireEvent.change(screen.getByLabelText('模板'), { target: { value: 't1' } });
    fireEvent.click(await screen.findByRole('button', { name: '替换' }));
    expect(title.value).toMatch(/^\d{4}年\d{1,2}月\d{1,2}日 的早晨$/);
    expect((screen.getByLabelText('内容') as HTMLTextAreaElement).value).toMatch(/^## 星期. \d\d:\d\d\n\n- $/);
  });

  test('a new entry asked for while one is being written leaves that one as it is', async () => {
    fakeHost({ get_entries: async () => [], get_templates: async () => [] });
    render(<DiaryPage />);
    fireEvent.click(await screen.findByLabelText('写日记'));
    fireEvent.input(screen.getByLabelText('内容'), { target: { value: '写到一半' } });
    appStore.requestDiary('new-entry');
    await waitFor(() => expect(appStore.snapshot.diaryRequest).toBeUndefined());
    expect((screen.getByLabelText('内容') as HTMLTextAreaElement).value).toBe('写到一半');
  });

  test('an entry being edited offers no template', async () => {
    fakeHost({ get_entries: async () => [diaryEntry('a', '第一篇')], get_templates: async () => [morning] });
    render(<DiaryPage />);
    fireEvent.click(await screen.findByText('😊 第一篇'));
    fireEvent.click(screen.getByLabelText('编辑'));
    expect(screen.queryByLabelText('模板')).toBeNull();
  });
});
