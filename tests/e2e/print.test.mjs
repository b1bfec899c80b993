// Printing the open entry: its button and Ctrl+P open the desktop's own print dialog over the
// window, laid out for paper; cancelling the dialog changes nothing.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { after, before, test } from 'node:test';
import { byText } from './webdriver.mjs';
import { createPassword, keep, openApp, save, writeEntry } from './steps.mjs';

const run = promisify(execFile);
const PASSWORD = '打印 correct horse';
const CONTROL = '\uE009';
let session;

before(async () => {
  session = await openApp();
});

after(async () => {
  await session?.end();
});

// The print dialog's window, found by its title on the display as a person would see it: GTK's
// words, in the language of the desktop.
async function printDialog(timeout = 30000) {
  const until = Date.now() + timeout;
  while (Date.now() < until) {
    const found = await run('xdotool', ['search', '--onlyvisible', '--name', '^(打印|Print)$']).catch(() => ({ stdout: '' }));
    const id = found.stdout.trim().split('\n').filter(Boolean)[0];
    if (id) {
      return id;
    }
    await new Promise((wait) => setTimeout(wait, 100));
  }
  throw new Error('no print dialog appeared');
}

async function dialogGone(timeout = 5000) {
  const until = Date.now() + timeout;
  while (Date.now() < until) {
    const found = await run('xdotool', ['search', '--onlyvisible', '--name', '^(打印|Print)$']).catch(() => ({ stdout: '' }));
    if (!found.stdout.trim()) {
      return;
    }
    await new Promise((wait) => setTimeout(wait, 100));
  }
  throw new Error('the print dialog stayed');
}

// Opens the dialog with `open` (which may not return until the dialog closes), then cancels it
// with Escape as a person would.
async function openAndCancel(open) {
  const opening = open();
  const dialog = await printDialog();
  // No window manager runs here to give the dialog the keyboard, so it is given it directly;
  // the key then comes as if typed.
  await run('xdotool', ['windowfocus', '--sync', dialog]);
  await run('xdotool', ['key', 'Escape']);
  await dialogGone();
  await opening;
}

test('the print dialog opens from the entry\'s button and from Ctrl+P, and cancelling it changes nothing', async () => {
  await createPassword(session, PASSWORD);
  await writeEntry(session, { title: '纸上的一天', content: '  两个空格开头，**加粗**。', tags: '工作, 生活' });
  await save(session);
  await session.click(byText('😊 纸上的一天'));
  const before = await session.execute('return document.body.innerText');

  await openAndCancel(() => session.click("//button[@aria-label='打印']"));
  const sheet = await session.execute(`
    const sheet = document.querySelector('.print-sheet');
    return sheet && { title: sheet.querySelector('h1').textContent, text: sheet.innerText,
      shown: getComputedStyle(sheet).display };`);
  assert.equal(sheet.title, '纸上的一天');
  assert.equal(sheet.shown, 'none');
  await openAndCancel(() => session.keys(CONTROL, 'p'));

  assert.equal(await session.execute('return document.body.innerText'), before);
  await keep(session, '95-after-print');
});
