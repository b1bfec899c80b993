// A whole day with the keyboard alone: no element is clicked, nothing is focused by script; every
// key goes to whatever has the focus, as it would for a person who cannot use a pointer.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { byText, settle } from './webdriver.mjs';
import { keep, openApp } from './steps.mjs';

const KEY = {
  tab: '\uE004',
  enter: '\uE007',
  escape: '\uE00C',
  shift: '\uE008',
  control: '\uE009',
  home: '\uE011',
  end: '\uE010',
  left: '\uE012',
  up: '\uE013',
  right: '\uE014',
  down: '\uE015',
};
const PASSWORD = 'keyboard only';
let session;

before(async () => {
  session = await openApp();
});

after(async () => {
  await session?.end();
});

const press = (...keys) => session.keys(...keys);
const ctrl = (key) => press(KEY.control, key);

// Each character is its own key press.
async function typeKeys(text) {
  for (const character of text) {
    await press(character);
  }
}

// How a screen reader would name what has the focus, with its role.
function focused() {
  return session.execute(`
    const element = document.activeElement;
    const name = element.getAttribute('aria-label') || element.placeholder || element.textContent.trim();
    return (element.getAttribute('role') || element.tagName.toLowerCase()) + ' ' + name;`);
}

async function expectFocus(expected) {
  assert.equal(await settle(focused, (actual) => actual === expected), expected);
}

// Tabs (backwards with Shift) until the focus is on `expected`, as a person would look for it.
async function tabTo(expected, backwards = false) {
  for (let step = 0; step < 15; step += 1) {
    if ((await focused()) === expected) {
      return;
    }
    await (backwards ? press(KEY.shift, KEY.tab) : press(KEY.tab));
  }
  assert.fail(`Tab never reached ${expected}; it is on ${await focused()}`);
}

const heading = () => session.text('//h1');
const zoomWidth = () => session.execute('return window.innerWidth;');

// The page's width in CSS pixels shrinks as the zoom grows; it may take a frame to follow.
async function expectZoom(baseWidth, factor) {
  const zoomed = (width) => Math.abs(width - baseWidth / factor) <= 1;
  const width = await settle(zoomWidth, zoomed);
  assert.ok(zoomed(width), `the page is ${width} wide; at ${factor * 100} % it would be ${baseWidth / factor}`);
}

test('set up, write, find, open, edit and delete an entry, visit every page, zoom and lock', async () => {
  await session.find(byText('设置主密码以保护数据'));
  await expectFocus('input 主密码');
  await typeKeys(PASSWORD);
  await press(KEY.tab);
  await expectFocus('button 显示密码');
  await press(KEY.tab);
  await typeKeys(PASSWORD);
  await press(KEY.enter);
  await session.find(byText('锁定'));

  // A new entry: mood and weather by arrow keys, saved with Ctrl+Enter.
  await ctrl('n');
  await expectFocus('input 标题');
  await typeKeys('Rainy walk');
  await press(KEY.tab);
  await expectFocus('radio 😊');
  await press(KEY.right);
  await press(KEY.right);
  await expectFocus('radio 😢');
  await press(KEY.tab);
  await expectFocus('radio ☀️');
  await press(KEY.right);
  await press(KEY.right);
  await expectFocus('radio 🌧️');
  await tabTo('input 标签');
  await typeKeys('walk');
  await press(KEY.tab);
  await expectFocus('button 加粗');
  await press(KEY.right);
  await expectFocus('button 斜体');
  await press(KEY.tab);
  await expectFocus('textarea 内容');
  await typeKeys('Umbrella forgotten.');
  await keep(session, '70-keyboard-editor');
  await ctrl(KEY.enter);
  await session.gone("//*[@role='dialog']");
  await session.find(byText('😢 Rainy walk'));

  await ctrl('n');
  await expectFocus('input 标题');
  await typeKeys('Sunny day');
  await ctrl(KEY.enter);
  await session.find(byText('😊 Sunny day'));

  // Found with Ctrl+F, opened from the list with the arrows.
  await ctrl('f');
  await expectFocus('input 搜索日记');
  await typeKeys('Umbrella');
  await press(KEY.enter);
  await session.gone(byText('😊 Sunny day'));
  await tabTo('listbox 日记列表');
  await press(KEY.down);
  assert.equal(await heading(), '😢 Rainy walk');
  const ring = await session.execute('return getComputedStyle(document.activeElement).outlineStyle;');
  assert.equal(ring, 'solid');
  await keep(session, '71-keyboard-list');

  // Edited through the entry's own button; Escape first shows that cancelling loses nothing.
  await press(KEY.tab);
  await expectFocus('button 编辑');
  await press(KEY.enter);
  await expectFocus('input 标题');
  await press(KEY.escape);
  await expectFocus('button 编辑');
  await press(KEY.enter);
  await press(KEY.end);
  await typeKeys(' home');
  await ctrl(KEY.enter);
  await session.find(byText('😢 Rainy walk home'));
  await expectFocus('listbox 日记列表');

  // Deleted through its confirmation, which opens on the harmless choice.
  await press(KEY.home);
  assert.equal(await heading(), '😊 Sunny day');
  await press(KEY.end);
  assert.equal(await heading(), '😢 Rainy walk home');
  await tabTo('button 删除');
  await press(KEY.enter);
  await expectFocus('button 取消');
  await press(KEY.tab);
  await expectFocus('button 删除');
  await press(KEY.tab);
  await expectFocus('button 取消');
  await press(KEY.shift, KEY.tab);
  await press(KEY.enter);
  await session.gone(byText('😢 Rainy walk home'));
  await expectFocus('listbox 日记列表');

  // The other pages, through the sidebar.
  await tabTo('button 仪表盘', true);
  await press(KEY.enter);
  await session.find(byText('心情统计'));
  await tabTo('button 设置');
  await press(KEY.enter);
  await session.find(byText('导出数据'));
  assert.equal(await session.text("//*[@aria-current='page']"), '设置');
  // The section list jumps to a section: its heading takes the focus, and the next Tab reaches
  // the section's first control.
  await tabTo('a 常规');
  await press(KEY.enter);
  await expectFocus('h2 常规');
  await press(KEY.tab);
  await expectFocus('input ');
  await tabTo('a 同步', true);
  await press(KEY.enter);
  await expectFocus('h2 同步');
  await session.find("//button[@data-testid='choose-sync-folder']");
  await press(KEY.tab);
  await expectFocus('button 选择文件夹');

  // Larger text and back.
  const width = await zoomWidth();
  await ctrl('=');
  await ctrl('=');
  await expectZoom(width, 1.2);
  await keep(session, '72-keyboard-zoom');
  await ctrl('-');
  await expectZoom(width, 1.1);
  await ctrl('0');
  await expectZoom(width, 1);

  await ctrl('l');
  await session.find(byText('输入主密码解锁'));
  await expectFocus('input 主密码');
});
