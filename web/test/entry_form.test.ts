import { describe, expect, test } from 'vitest';
import { buildRequest, localToday, newEntryForm, tagPills } from '../src/entry_form';
import type { DiaryEntry } from '../src/types';

const entry: DiaryEntry = {
  id: 'e1',
  title: '旧标题',
  content: '',
  mood: '🥲',
  weather: '⛅',
  tags: '',
  date: '',
  created_at: 'c',
  updated_at: 'u',
};

describe('entry requests', () => {
  test('a new entry leaves out what was never set and sends "" for empty content', () => {
    const form = newEntryForm('😴', new Date(2024, 2, 9, 7, 0));
    expect(buildRequest({ ...form, title: 't' })).toEqual({
      title: 't',
      content: '',
      mood: '😴',
      weather: '☀️',
      date: '2024-03-09',
    });
    expect(Object.keys(buildRequest({ ...form, title: 't', tags: '' }))).toContain('tags');
  });

  test('an edit names its entry first and sends copied values as received', () => {
    const request = buildRequest({ ...entry, title: '新标题' }, entry);
    expect(Object.keys(request)[0]).toBe('id');
    expect(request).toEqual({
      id: 'e1',
      title: '新标题',
      content: '',
      mood: '🥲',
      weather: '⛅',
      tags: '',
      date: '',
    });
  });

  test("today is the local calendar date, not UTC's", () => {
    const zone = process.env.TZ;
    process.env.TZ = 'Asia/Shanghai';
    try {
      // 07:00 in Shanghai is still the day before in UTC; the local date wins.
      const morning = new Date(2024, 2, 9, 7, 0);
      expect(morning.toISOString().slice(0, 10)).toBe('2024-03-08');
      expect(localToday(morning)).toBe('2024-03-09');
    } finally {
      process.env.TZ = zone;
    }
  });

  test('tags become pills split at commas, trimmed, empty pieces dropped', () => {
    expect(tagPills(' 生活 ,,工作,')).toEqual(['生活', '工作']);
    expect(tagPills('')).toEqual([]);
    expect(tagPills(undefined)).toEqual([]);
  });
});
