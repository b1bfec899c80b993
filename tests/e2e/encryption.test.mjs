// Encrypting the diary from the settings page: the switch asks first, the entries then reach the
// disk only as ciphertext, the diary reads as before, and switching off asks too.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { byText } from './webdriver.mjs';
import { createPassword, goTo, keep, openApp, save, seenInSettings, watchSettings, writeEntry } from './steps.mjs';

const MARKER = '只有我能读的秘密';
const data = `${process.env.QUILLNEST_HOME}/.local/share/cn.tessaloft.quillnest`;
const toggle = "//button[@role='switch'][@data-testid='encryption-switch']";
let session;

// The names of the files in the data directory and its backups that hold the marker's bytes.
function filesWithMarker() {
  const marker = Buffer.from(MARKER);
  const found = [];
  for (const folder of [data, `${data}/backups`]) {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      if (entry.isFile() && readFileSync(`${folder}/${entry.name}`).includes(marker)) {
        found.push(entry.name);
      }
    }
  }
  return found;
}

before(async () => {
  session = await openApp();
});

after(async () => {
  await session?.end();
});

test('switching encryption on and off through its confirmations', async () => {
  await createPassword(session, '加密 correct horse');
  await writeEntry(session, { title: '锁好的一天', content: MARKER });
  await save(session);
  await goTo(session, '设置');
  await session.click("//button[@data-testid='create-backup']");
  await session.find("//li[@data-testid='backup-row'][contains(., '手动')]");
  assert.notDeepEqual(filesWithMarker(), []);

  await session.find(byText('加密存储'));
  await session.find(`${toggle}[@aria-checked='false']`);
  await session.click(toggle);
  await session.find(byText('加密日记内容？'));
  await session.find("//*[@role='alertdialog']//p[contains(., '忘记主密码将无法恢复')]");
  await keep(session, '50-encryption-confirm');
  await session.click("//*[@role='alertdialog']//button[text()='加密']");
  await session.find(`${toggle}[@aria-checked='true']`);
  await session.gone("//*[@data-testid='encryption-progress']");
  await keep(session, '51-encryption-on');
  assert.deepEqual(filesWithMarker(), []);

  await goTo(session, '日记');
  await session.click(byText('😊 锁好的一天'));
  await session.find(byText(MARKER));

  await goTo(session, '设置');
  await session.click(toggle);
  await session.find(byText('关闭加密？'));
  await session.click("//*[@role='alertdialog']//button[text()='关闭加密']");
  await session.find(`${toggle}[@aria-checked='false']`);
  await session.find(byText('未加密：能读取数据文件的人可以看到日记内容。'));
});

test('the settings page shows the stored settings and state from its first frame', async () => {
  const minutes = "//main//input[@type='number']";
  await session.clear(minutes);
  await session.type(minutes, '17');
  await session.click(byText('保存设置'));
  await session.find(byText('已保存 ✓'));
  await session.click(toggle);
  await session.click("//*[@role='alertdialog']//button[text()='加密']");
  await session.find(`${toggle}[@aria-checked='true']`);
  await session.gone("//*[@data-testid='encryption-progress']");

  await goTo(session, '日记');
  await watchSettings(session);
  await goTo(session, '设置');
  await session.find(`${toggle}[@aria-checked='true']`);
  await session.find("//button[@data-testid='choose-sync-folder']");
  const seen = await seenInSettings(session);
  const shown = (name) => [...new Set(seen.map((reading) => reading[name]?.trim() ?? null).filter((value) => value !== null))];
  assert.deepEqual(shown('minutes'), ['17']);
  assert.deepEqual(shown('encryption'), ['true']);
  // Until the sync state is known the section holds its heading alone.
  assert.ok(shown('sync').every((text) => text === '同步' || text.includes('选择文件夹')), JSON.stringify(shown('sync')));
});
