import { afterAll, describe, expect, test } from 'vitest';
import { entriesLabel, formatBackupTime, formatSize, importSummary, kindLabel } from '../src/backup_format';
import type { BackupKind } from '../src/types';

describe('a backup time', () => {
  const zoneBefore = process.env.TZ;
  afterAll(() => {
    process.env.TZ = zoneBefore;
  });

  test.each([
    ['Asia/Shanghai', '2026-12-16T09:15:18+00:00', '2026-12-16 17:15'],
    // Into the next day and year; the seconds are dropped, not rounded up.
    ['Asia/Shanghai', '2026-12-31T16:30:59+00:00', '2027-01-01 00:30'],
    ['Asia/Shanghai', '2026-03-05T08:07:00+08:00', '2026-03-05 08:07'],
    // Summer and winter time give different offsets.
    ['America/New_York', '2026-07-01T12:00:00+00:00', '2026-07-01 08:00'],
    ['America/New_York', '2026-01-01T03:00:00Z', '2025-12-31 22:00'],
    ['UTC', '2026-12-16T09:15:18+00:00', '2026-12-16 09:15'],
    ['UTC', 'not a time', 'not a time'],
    ['UTC', '', ''],
  ])('in %s, %j reads %j', (zone, createdAt, shown) => {
    process.env.TZ = zone;
    expect(formatBackupTime(createdAt)).toBe(shown);
  });
});

describe('a backup size', () => {
  const KB = 1024;
  const MB = KB * KB;
  test.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [KB, '1 KB'],
    [1536, '1.5 KB'],
    [24 * KB, '24 KB'],
    [24 * KB + 500, '24 KB'],
    [24 * KB + 600, '25 KB'],
    // 9.95 KB rounds to ten, which then drops its decimal place.
    [Math.ceil(9.95 * KB), '10 KB'],
    // Just under 1 MB would round to "1024 KB"; it moves up a unit instead.
    [MB - 1, '1 MB'],
    [Math.round(1.2 * MB), '1.2 MB'],
    [5 * MB * KB, '5 GB'],
    [2048 * MB * MB, '2048 TB'],
  ])('%d bytes reads %j', (bytes, shown) => {
    expect(formatSize(bytes)).toBe(shown);
  });
});

describe('a backup row in words', () => {
  test.each([
    ['auto', '自动'],
    ['manual', '手动'],
    ['before_restore', '恢复前'],
    ['nightly', 'nightly'],
  ])('the kind %j reads %j', (kind, shown) => {
    expect(kindLabel(kind as BackupKind)).toBe(shown);
  });

  test.each([
    [12, '12 篇'],
    [0, '0 篇'],
    [null, '无法读取'],
  ])('%j entries read %j', (entries, shown) => {
    expect(entriesLabel(entries)).toBe(shown);
  });

  test('an import names all three counts, zeros included', () => {
    expect(importSummary({ added: 3, updated: 1, unchanged: 0 })).toBe('已导入：新增 3，更新 1，未变 0 ✓');
  });
});
