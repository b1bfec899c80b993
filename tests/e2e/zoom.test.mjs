// Larger text: the zoom keys change the page's zoom in steps of 10 % between 80 % and 200 %, the
// level is kept in the config directory for the next start, and the window is named for the app.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, test } from 'node:test';
import { byText, settle } from './webdriver.mjs';
import { keep, openApp } from './steps.mjs';

const CONTROL = '\uE009';
const NUMPAD_ADD = '\uE025';
const NUMPAD_SUBTRACT = '\uE027';
const VIEW_WIDTH = 960;
const viewFile = `${process.env.QUILLNEST_HOME}/.config/cn.tessaloft.quillnest/view.ini`;

let session;

after(async () => {
  await session?.end();
});

async function start() {
  session = await openApp();
  await session.find(byText('设置主密码以保护数据'));
}

// The zoom the page is shown at, in percent, from how many CSS pixels fit across the view.
async function shownZoom() {
  const width = await session.execute('return window.innerWidth;');
  return Math.round((VIEW_WIDTH / width) * 100);
}

// The level reaches the page a moment after the key.
async function zoomIs(expected, what) {
  assert.equal(await settle(shownZoom, (shown) => shown === expected), expected, what);
}

async function press(key, times = 1) {
  for (let count = 0; count < times; count += 1) {
    await session.keys(CONTROL, key);
  }
}

// The key as the keyboard sends it, to the window under the pointer, which is this one: the
// accelerators see these, while the driver's keys go straight to the page.
function pressOnKeyboard(keys) {
  execFileSync('xdotool', ['mousemove', '640', '450', 'key', keys]);
}

const storedLevel = () => readFileSync(viewFile, 'utf8');

async function restartWith(text) {
  await session.end();
  mkdirSync(dirname(viewFile), { recursive: true });
  writeFileSync(viewFile, text);
  await start();
}

test('the window and the page are named for the app', async () => {
  await start();
  assert.equal(await session.execute('return document.title;'), 'Inkmoss');
  // The window's title is also the name assistive technology reads for it.
  const windows = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Inkmoss$']);
  assert.notEqual(windows.toString().trim(), '');
});

test('the keys zoom in and out, and the level is kept for the next start', async () => {
  await zoomIs(100);
  await press('=', 2);
  await zoomIs(120);
  await keep(session, '60-zoom-120');
  await press('-');
  await zoomIs(110);
  assert.equal(storedLevel(), '[View]\nZoom=110\n');

  await session.end();
  await start();
  await zoomIs(110);
  await press('0');
  await zoomIs(100);
  assert.equal(storedLevel(), '[View]\nZoom=100\n');
});

test('the level stops at 200 % and at 80 %', async () => {
  for (const [what, key, times, expected] of [
    ['Ctrl++ past the largest', '+', 12, 200],
    ['Ctrl+- past the smallest', '-', 14, 80],
    ['the keypad +', NUMPAD_ADD, 1, 90],
    ['the keypad -', NUMPAD_SUBTRACT, 2, 80],
  ]) {
    await press(key, times);
    await zoomIs(expected, what);
    assert.equal(storedLevel(), `[View]\nZoom=${expected}\n`, what);
  }
  await press('0');
  await zoomIs(100);
});

test('keys from the keyboard zoom one step each, Shift and = included', async () => {
  for (const [keys, expected] of [
    ['ctrl+equal', 110],
    ['ctrl+plus', 120],
    ['ctrl+minus', 110],
    ['ctrl+KP_Add', 120],
    ['ctrl+KP_Subtract', 110],
    ['ctrl+0', 100],
    ['ctrl+equal', 110],
    ['ctrl+KP_0', 100],
  ]) {
    pressOnKeyboard(keys);
    await zoomIs(expected, keys);
  }
});

test('a page script cannot zoom by making up keys', async () => {
  await session.execute(`
    const made = new KeyboardEvent('keydown', { key: '=', ctrlKey: true, bubbles: true });
    document.activeElement.dispatchEvent(made);`);
  await sleep(300);
  assert.equal(await shownZoom(), 100);
});

test('a file out of range or unreadable gives the nearest or the normal level', async () => {
  for (const [text, expected] of [
    ['[View]\nZoom=250\n', 200],
    ['[View]\nZoom=large\n', 100],
    ['\u0000\u00ff not a settings file', 100],
  ]) {
    await restartWith(text);
    await zoomIs(expected, JSON.stringify(text));
  }
});

test('the zoom still works when the level cannot be kept', async () => {
  await session.end();
  const configDir = dirname(viewFile);
  rmSync(configDir, { recursive: true });
  writeFileSync(configDir, 'in the way');
  await start();
  await zoomIs(100);
  await press('=');
  await zoomIs(110);
  await press('=');
  await zoomIs(120);
  assert.equal(readFileSync(configDir, 'utf8'), 'in the way');
});
