// Another journal brought in from the settings page: a folder of Markdown files chosen through the
// window's own dialog (its stand-in under automation), the sheet's words about it, another format
// tried and refused, the import and its result, the entries in the list, a second import that
// changes nothing, and the diary leaving again as Markdown. The sheet is audited at each step.
// Run in both appearances.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { expectAccessible } from './audit.mjs';
import { createPassword, goTo, keep, openApp } from './steps.mjs';
import { byText, settle } from './webdriver.mjs';

const PASSWORD = '旧日记 correct horse';
const ESCAPE = '\uE00C';
const SHEET = "//*[@role='dialog'][.//h2[text()='从其他日记导入']]";
const SUMMARY = `${SHEET}//*[@data-testid='journal-summary']`;

// Two entries (one by its heading, one by its front matter, with a photo beside it) and a note
// without a date, which the import leaves out.
function writeJournal(folder) {
  mkdirSync(folder, { recursive: true });
  writeFileSync(`${folder}/2024-03-01 春天.md`, '# 公园\n\n今天去了公园，看到了樱花。\n');
  writeFileSync(
    `${folder}/2024-03-05.md`,
    '---\ntitle: 下雨\ntags: [雨, 读书]\n---\n下了一整天雨，在家读书。\n\n![窗外](窗外.png)\n',
  );
  writeFileSync(`${folder}/随想.md`, '没有日期的一段话。\n');
  execFileSync('convert', ['-size', '640x480', 'gradient:#a0b8d0-#405870', `${folder}/窗外.png`]);
}

export function journalImportJourney(appearance, shots) {
  let session;

  const journal = `${process.env.QUILLNEST_HOME}/旧日记`;
  const exported = `${process.env.QUILLNEST_HOME}/下载/diary_markdown.zip`;

  before(async () => {
    writeJournal(journal);
    mkdirSync(`${process.env.QUILLNEST_HOME}/下载`, { recursive: true });
    session = await openApp([`--import-source=${journal}`, `--export-to=${exported}`]);
  });

  after(async () => {
    await session?.end();
  });

  const summary = () => session.execute(
    `return [...document.querySelectorAll('[data-testid=journal-summary] p')].map((line) => line.textContent);`,
  );

  // As the select's own list would: WebDriver cannot drive the popup WebKitGTK draws for it.
  async function chooseFormat(format) {
    await session.execute(
      `const select = document.querySelector('[data-testid=journal-format]');
       select.value = arguments[0];
       select.dispatchEvent(new Event('change', { bubbles: true }));`,
      [format],
    );
  }

  test(`a folder of Markdown files is read, described and imported (${appearance})`, async () => {
    await createPassword(session, PASSWORD);
    await goTo(session, '设置');
    const opener = "//button[normalize-space(.)='从其他日记导入']";
    await session.click(opener);
    await session.find(SUMMARY + "//p[text()='识别为 Markdown 或文本文件']", 15000);
    assert.deepEqual(await summary(), [
      '识别为 Markdown 或文本文件',
      '共 2 篇日记，从 2024年3月1日 到 2024年3月5日',
      '含 1 张图片',
    ]);
    await session.find(`${SHEET}//*[normalize-space(.)='以下内容不会导入或会有改变：']`);
    const skipped = await session.text(`${SHEET}//ul[@data-testid='journal-skipped']`);
    assert.match(skipped, /随想\.md：/);
    assert.equal(await session.execute('return document.querySelector("[data-testid=journal-format]").value;'), 'markdown');
    await keep(session, `${shots}-preview`);
    await expectAccessible(session, `the import sheet (${appearance})`);

    // Escape leaves it as it came, and the focus goes back to the button.
    await session.keys(ESCAPE);
    await session.gone(SHEET);
    assert.equal(await session.execute('return document.activeElement.textContent;'), '从其他日记导入');

    // Read as a format it is not, the folder gives nothing to import: a reason, or no entries.
    await session.click(opener);
    await session.find(SUMMARY + "//p[text()='识别为 Markdown 或文本文件']", 15000);
    await chooseFormat('jrnl');
    const refused = await settle(
      () => session.execute(
        `return { reading: document.querySelector('[role=dialog] [role=progressbar]') !== null,
                  lines: [...document.querySelectorAll('[data-testid=journal-summary] p')].map((line) => line.textContent),
                  importable: !document.querySelector('[data-testid=dialog-confirm]').disabled };`,
      ),
      (shown) => !shown.reading && shown.lines.length > 0,
      15000,
    );
    assert.equal(refused.reading, false);
    assert.equal(refused.importable, false, JSON.stringify(refused));
    assert.notEqual(refused.lines[0], '识别为 Markdown 或文本文件');
    await keep(session, `${shots}-refused`);
    await expectAccessible(session, `the import sheet read as another format (${appearance})`);
    await chooseFormat('markdown');
    await session.find(SUMMARY + "//p[text()='按 Markdown 或文本文件 读取']", 15000);

    await session.click(`${SHEET}//button[text()='导入']`);
    const result = `${SHEET}//*[@data-testid='journal-imported']`;
    await session.find(result, 30000);
    assert.equal(await session.text(result), '已导入：新增 2 篇，更新 0 篇，未变 0 篇，图片 1 张');
    assert.equal(
      await session.execute(`return document.querySelector("[role=dialog] [role=status]").textContent;`),
      '已导入：新增 2 篇，更新 0 篇，未变 0 篇，图片 1 张',
    );
    await keep(session, `${shots}-imported`);
    await expectAccessible(session, `the import sheet after the import (${appearance})`);
    await session.click(`${SHEET}//button[text()='关闭']`);
    await session.gone(SHEET);

    await goTo(session, '日记');
    await session.find("//*[@role='option'][@aria-label='公园，2024-03-01']");
    await session.click("//*[@role='option'][@aria-label='下雨，2024-03-05']");
    await session.find("//article//button[@aria-label='窗外']/img");
    await session.find("//article//*[normalize-space(.)='下了一整天雨，在家读书。']");
  });

  test(`the same folder again changes nothing (${appearance})`, async () => {
    await goTo(session, '设置');
    await session.click("//button[normalize-space(.)='从其他日记导入']");
    await session.find(SUMMARY + "//p[text()='识别为 Markdown 或文本文件']", 15000);
    await session.click(`${SHEET}//button[text()='导入']`);
    const result = `${SHEET}//*[@data-testid='journal-imported']`;
    await session.find(result, 30000);
    assert.match(await session.text(result), /^已导入：新增 0 篇，更新 0 篇，未变 2 篇，/);
    await session.click(`${SHEET}//button[text()='关闭']`);
    await session.gone(SHEET);
  });

  test(`the diary leaves as Markdown files with their photos (${appearance})`, async () => {
    await session.click("//button[normalize-space(.)='导出为 Markdown']");
    await session.find(byText('已导出 2 篇，含 1 张图片 ✓'), 30000);
    const names = execFileSync('unzip', ['-Z1', exported]).toString().trim().split('\n');
    assert.ok(names.includes('2024/03/2024-03-01 公园.md'), names.join('\n'));
    assert.ok(names.includes('2024/03/2024-03-05 下雨.md'), names.join('\n'));
    assert.equal(names.filter((name) => /^media\/[0-9a-f-]{36}\.(jpg|webp)$/.test(name)).length, 1, names.join('\n'));
    await keep(session, `${shots}-exported`);
  });
}
