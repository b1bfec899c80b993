// A person's day with the diary, in the real window against the real back end.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { byPlaceholder, byText } from './webdriver.mjs';
import { createPassword, goTo, keep, openApp, save, writeEntry } from './steps.mjs';

const PASSWORD = '春天 correct horse';
const ENTER = '\uE007';
const exportFile = `${process.env.QUILLNEST_HOME}/导出/diary_export.json`;
let session;

before(async () => {
  execFileSync('mkdir', ['-p', `${process.env.QUILLNEST_HOME}/导出`]);
  session = await openApp([`--export-to=${exportFile}`]);
});

after(async () => {
  await session?.end();
});

test('write, find, edit and delete entries', async () => {
  await createPassword(session, PASSWORD);
  await writeEntry(session, {
    title: '西湖春游',
    content: `早上去了西湖。${ENTER}下午下了雨。`,
    tags: '旅行, 周末,,',
    mood: '🤩',
    weather: '🌧️',
  });
  await keep(session, '20-editor');
  await save(session);
  await writeEntry(session, { title: '读书笔记', content: '读完了一本小说。' });
  await save(session);
  await session.find(byText('😊 读书笔记'));

  const box = byPlaceholder('搜索...');
  await session.type(box, `周末${ENTER}`);
  await session.gone(byText('😊 读书笔记'));
  await session.click(byText('🤩 西湖春游'));
  await session.find(byText('旅行'));
  assert.equal(await session.text("//article/div[last()]"), '早上去了西湖。\n下午下了雨。');
  await keep(session, '21-diary-selected');

  await session.click("//*[@aria-label='编辑']");
  await session.find(byText('编辑日记'));
  await session.type(byPlaceholder('标题 *'), '（补记）');
  await save(session);
  await session.find(byText('🤩 西湖春游（补记）'));
  await session.find(byText('选择一篇日记查看，或点击 + 创建新日记'));

  await session.erase(box);
  await session.type(box, ENTER);
  await session.click(byText('😊 读书笔记'));
  await session.click("//*[@aria-label='删除']");
  await session.find(byText('删除这篇日记？'));
  await keep(session, '22-delete-confirmation');
  await session.click("//*[@role='alertdialog']//button[text()='删除']");
  await session.gone(byText('😊 读书笔记'));
});

test('the dashboard counts the day', async () => {
  await goTo(session, '仪表盘');
  await session.find(byText('心情统计'));
  const figure = (label) =>
    session.text(`//*[normalize-space(text())='${label}']/following-sibling::div`);
  assert.equal(await figure('日记总数'), '1');
  assert.equal(await figure('连续天数'), '1');
  await session.find(byText('1 篇'));
  await keep(session, '23-dashboard');
});

test('settings: change the minutes, export the diary to a file', async () => {
  await goTo(session, '设置');
  const minutes = "//input[@type='number']";
  assert.equal(await session.value(minutes), '5');
  // Typing over the selected text: emptying the field would show 5 again at once.
  await session.execute('arguments[0].select();', [await session.element(minutes)]);
  await session.type(minutes, '30');
  await session.click(byText('保存设置'));
  await session.find(byText('已保存 ✓'));
  await keep(session, '24-settings');

  await session.click(byText('导出数据'));
  for (let i = 0; i < 50; i++) {
    try {
      readFileSync(exportFile);
      break;
    } catch {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  const written = readFileSync(exportFile, 'utf8');
  const dataDir = `${process.env.QUILLNEST_HOME}/.local/share/cn.tessaloft.quillnest`;
  const answers = execFileSync(process.env.QUILLNEST_CLI, ['--data-dir', dataDir], {
    input: `${JSON.stringify({ cmd: 'unlock', args: { password: PASSWORD } })}\n{"cmd":"export_data"}\n{"cmd":"get_settings"}\n`,
  })
    .toString()
    .trim()
    .split('\n')
    .map((line) => JSON.parse(line));
  assert.deepEqual(answers[0], { ok: null });
  assert.equal(written, answers[1].ok);
  assert.equal(answers[2].ok.auto_lock_minutes, 30);
  assert.match(written, /"title": "西湖春游（补记）"/);
});

test('wipe everything and start over', async () => {
  await session.click(byText('清除所有数据'));
  await session.click("//*[@role='alertdialog']//button[text()='清除']");
  await session.find(byText('设置主密码以保护数据'));
});
