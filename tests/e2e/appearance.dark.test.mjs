// The dark appearance: every colour token switches, Chinese and emoji keep real glyphs.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { byText } from './webdriver.mjs';
import { createPassword, goTo, keep, openApp, save, writeEntry } from './steps.mjs';

let session;

before(async () => {
  session = await openApp();
});

after(async () => {
  await session?.end();
});

test('the lock screen follows the system into dark mode', async () => {
  await session.find(byText('设置主密码以保护数据'));
  const colours = await session.execute(`
    const style = getComputedStyle(document.documentElement);
    return [style.getPropertyValue('--bg-primary').trim(), style.getPropertyValue('--accent').trim()];`);
  assert.deepEqual(colours, ['#1c1c1e', '#a64ed3']);
  // Typing through the driver drops emoji, so the text is set the way an input method would.
  await session.execute(`
    const input = document.querySelector('input[placeholder="主密码"]');
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, '😊 日记 ☀️');
    input.dispatchEvent(new Event('input', { bubbles: true }));`);
  await session.click("//*[@aria-label='显示密码']");
  await keep(session, '10-setup-dark');
});

test('every page in dark mode', async () => {
  await session.execute(`
    const input = document.querySelector('input[placeholder="主密码"]');
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, '');
    input.dispatchEvent(new Event('input', { bubbles: true }));`);
  await createPassword(session, 'dark');
  await writeEntry(session, {
    title: '夜里的雪',
    content: '窗外下雪了，很安静。',
    tags: '冬天,夜晚',
    mood: '😴',
    weather: '❄️',
  });
  await keep(session, '11-editor-dark');
  await save(session);
  await session.click(byText('😴 夜里的雪'));
  await keep(session, '12-diary-dark');
  await goTo(session, '仪表盘');
  await session.find(byText('心情统计'));
  await keep(session, '13-dashboard-dark');
  await goTo(session, '设置');
  await session.find(byText('导出数据'));
  await keep(session, '14-settings-dark');
  await session.click("//button[@data-testid='create-backup']");
  await session.find("//li[@data-testid='backup-row'][contains(., '手动')]");
  await session.click("//li[@data-testid='backup-row']//button[@data-testid='restore-backup']");
  await session.find(byText('恢复到这个备份？'));
  await keep(session, '15-backups-dark');
  await session.click("//*[@role='alertdialog']//button[text()='取消']");
  await session.click("//button[@data-testid='encryption-switch']");
  await session.find(byText('加密日记内容？'));
  await keep(session, '16-encryption-dark');
});
