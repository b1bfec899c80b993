// The dark appearance: every colour token switches, Chinese and emoji keep real glyphs.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { Session, byText } from './webdriver.mjs';

let session;

before(async () => {
  session = await Session.start(Number(process.env.WEBDRIVER_PORT), process.env.QUILLNEST_APP, [
    '--automation',
  ]);
  await session.navigate('app://localhost/index.html');
});

after(async () => {
  await session?.end();
});

test('the page follows the system into dark mode', async () => {
  await session.find(byText('设置主密码以保护数据'));
  const colours = await session.execute(`
    const style = getComputedStyle(document.documentElement);
    return [style.getPropertyValue('--bg-primary').trim(), style.getPropertyValue('--accent').trim()];`);
  assert.deepEqual(colours, ['#1c1c1e', '#bf5af2']);
  // Typing through the driver drops emoji, so the text is set the way an input method would.
  await session.execute(`
    const input = document.querySelector('input[placeholder="主密码"]');
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, '😊 日记 ☀️');
    input.dispatchEvent(new Event('input', { bubbles: true }));`);
  await session.click("//*[@aria-label='显示密码']");
  await session.screenshot(`${process.env.SCREENSHOT_DIR}/10-setup-dark.png`);
});
