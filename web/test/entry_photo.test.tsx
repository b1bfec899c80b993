import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { EntryList } from '../src/components/EntryList';
import { renderMarkdown } from '../src/markdown/render';
import { SYNC_PASSED_EVENT } from '../src/sync_events';
import type { DiaryEntry } from '../src/types';

const id = '0f8fad5b-d9cb-469f-a165-70867728950e';

function drawn(source: string) {
  return render(<div>{renderMarkdown(source)}</div>);
}

afterEach(cleanup);

describe('photos in an entry', () => {
  test.each([
    [`![早餐](media:${id})`, '早餐'],
    [`![**湖边** 的*傍晚*](media:${id})`, '湖边 的傍晚'],
    [`![](media:${id})`, ''],
  ])('%s is drawn from the app with its description as its name', (source, alt) => {
    drawn(source);
    const photo = screen.getByRole('button', { name: alt || '图片' });
    const image = photo.querySelector('img');
    expect(image?.getAttribute('src')).toBe(`/media/${id}`);
    expect(image?.getAttribute('alt')).toBe(alt);
  });

  test.each([
    ['![照片](media:abc)', '照片'],
    [`![大写](media:${id.toUpperCase()})`, '大写'],
    [`![别处](https://example.com/a.png)`, '别处'],
    [`![本地](/media/${id})`, '本地'],
    [`![相对](media:${id}?thumb)`, '相对'],
  ])('%s is not a photo of the diary and shows its words', (source, words) => {
    const { container } = drawn(source);
    expect(container.querySelector('img')).toBeNull();
    expect(container.textContent).toBe(words);
  });

  test('a photo that cannot be shown leaves a grey place that says so', () => {
    drawn(`![早餐](media:${id})`);
    fireEvent.error(screen.getByRole('button', { name: '早餐' }).querySelector('img') as HTMLImageElement);
    expect(screen.queryByRole('button')).toBeNull();
    expect(screen.getByRole('img', { name: '早餐：图片不可用' }).textContent).toBe('图片不可用');
  });

  test('a grey place tries again out of sight after each background sync and shows the photo once it loads', () => {
    const probes: { src: string; onload: (() => void) | null }[] = [];
    vi.stubGlobal(
      'Image',
      class {
        src = '';
        onload: (() => void) | null = null;
        constructor() {
          probes.push(this);
        }
      },
    );
    const passed = () => act(() => void window.dispatchEvent(new Event(SYNC_PASSED_EVENT)));
    drawn(`![早餐](media:${id})`);
    // A photo on show waits for nothing.
    passed();
    expect(probes).toHaveLength(0);
    fireEvent.error(screen.getByRole('button', { name: '早餐' }).querySelector('img') as HTMLImageElement);
    passed();
    expect(probes.map((probe) => probe.src)).toEqual([`/media/${id}`]);
    expect(screen.getByRole('img', { name: '早餐：图片不可用' })).toBeTruthy();
    passed();
    act(() => probes[1].onload?.());
    expect(screen.getByRole('button', { name: '早餐' }).querySelector('img')?.getAttribute('src')).toBe(`/media/${id}`);
    vi.unstubAllGlobals();
  });

  test('Enter opens it large, Escape closes it and focus comes back', () => {
    drawn(`前面的字\n\n![早餐](media:${id})`);
    const photo = screen.getByRole('button', { name: '早餐' });
    photo.focus();
    fireEvent.click(photo);
    const viewer = screen.getByRole('dialog', { name: '早餐' });
    expect(viewer.querySelector('img')?.getAttribute('src')).toBe(`/media/${id}`);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: '关闭' }));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(photo);
  });

  test('a click on the large photo or its close button closes it', () => {
    drawn(`![早餐](media:${id})`);
    fireEvent.click(screen.getByRole('button', { name: '早餐' }));
    fireEvent.click(screen.getByRole('button', { name: '关闭' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: '早餐' }));
    fireEvent.click(screen.getByRole('dialog'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('the entry list', () => {
  const entry = (n: number, content: string): DiaryEntry => ({
    id: `e${n}`, title: `第${n}篇`, content, mood: '😊', weather: '☀️', tags: '',
    date: '2026-12-17', created_at: '', updated_at: '',
  });

  test('an entry with photos shows its first one small, which the option does not read out', () => {
    const other = '1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4bed';
    render(
      <EntryList
        entries={[entry(1, `早上\n![湖](media:${id})\n![山](media:${other})`), entry(2, '没有图片 media:abc')]}
        selectedId={undefined}
        onSelect={() => undefined}
      />,
    );
    const [first, second] = screen.getAllByRole('option');
    const thumbnail = first.querySelector('img');
    expect(thumbnail?.getAttribute('src')).toBe(`/media/${id}?thumb`);
    expect(thumbnail?.getAttribute('alt')).toBe('');
    expect(first.getAttribute('aria-label')).toBe('第1篇，2026-12-17');
    expect(second.querySelector('img')).toBeNull();
    fireEvent.error(thumbnail as HTMLImageElement);
    expect(first.querySelector('img')).toBeNull();
  });
});
