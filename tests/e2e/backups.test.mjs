// Keeping a diary safe: a backup made by hand, an export read back in, and a restore that brings
// yesterday's diary back behind its own password.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { byPlaceholder, byText } from './webdriver.mjs';
import { createPassword, goTo, keep, openApp, save, writeEntry } from './steps.mjs';

const PASSWORD = '备份 correct horse';
const importFile = `${process.env.QUILLNEST_HOME}/下载/旧电脑的日记.json`;
const status = "//*[@data-testid='backup-status']";
const rows = "//li[@data-testid='backup-row']";
let session;

before(async () => {
  mkdirSync(`${process.env.QUILLNEST_HOME}/下载`, { recursive: true });
  writeFileSync(
    importFile,
    JSON.stringify(
      {
        diary_entries: [
          {
            weather: '🌧️',
            updated_at: '2025-03-01T08:00:00+00:00',
            title: '旧电脑上的一天',
            tags: '搬家',
            mood: '😢',
            id: '6f1c1d3e-8a7b-4c2d-9e0f-1a2b3c4d5e6f',
            date: '2025-03-01',
            created_at: '2025-03-01T08:00:00+00:00',
            content: '从旧电脑导出的日记。',
          },
        ],
      },
      null,
      4,
    ),
  );
  session = await openApp();
});

after(async () => {
  await session?.end();
});

test('a backup by hand, an import, and a restore that asks for the password again', async () => {
  await createPassword(session, PASSWORD);
  await writeEntry(session, { title: '备份之前', content: '这一篇在备份里。' });
  await save(session);

  await goTo(session, '设置');
  await session.find("//section/h2[text()='备份与恢复']");
  await session.click("//button[@data-testid='create-backup']");
  await session.find("//button[@data-testid='create-backup'][contains(., '已备份 ✓')]");
  await session.find(`${rows}[contains(., '手动')][contains(., '1 篇')]`);

  await goTo(session, '日记');
  await writeEntry(session, { title: '备份之后', content: '这一篇不在备份里。' });
  await save(session);

  // The file chooser is the system's; the driver hands the file to the page's input directly.
  await goTo(session, '设置');
  await session.execute("document.getElementById('import-file').hidden = false;");
  await session.type("//input[@id='import-file']", importFile);
  await session.execute("document.getElementById('import-file').hidden = true;");
  await session.find(`${status}[contains(., '新增 1')]`);
  assert.equal(await session.text(status), '已导入：新增 1，更新 0，未变 0 ✓');
  await keep(session, '40-backups');

  await session.click(`${rows}[contains(., '手动')]//button[@data-testid='restore-backup']`);
  await session.find(byText('恢复到这个备份？'));
  await session.find(byText('当前日记会先自动备份，恢复后需要输入该备份的主密码。'));
  await keep(session, '41-restore-confirm');
  await session.click("//*[@role='alertdialog']//button[text()='恢复']");
  await session.find(byText('输入主密码解锁'));

  await session.type(byPlaceholder('主密码'), PASSWORD);
  await session.click(byText('解锁'));
  await goTo(session, '日记');
  await session.find(byText('😊 备份之前'));
  await session.gone(byText('😊 备份之后'));
  await session.gone(byText('😢 旧电脑上的一天'));

  // The diary as it was before the restore is itself kept as a backup.
  await goTo(session, '设置');
  await session.find(`${rows}[contains(., '恢复前')][contains(., '3 篇')]`);
  await keep(session, '42-after-restore');
});
