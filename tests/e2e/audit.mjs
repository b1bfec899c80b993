// The accessibility audit: axe-core, loaded into the real window, over every screen a person
// meets. Only findings of impact "serious" or "critical" fail it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { byText } from './webdriver.mjs';
import { createPassword, goTo, keep, save, setEntryDate, writeEntry } from './steps.mjs';

const AXE_SOURCE =
  process.env.AXE_SOURCE ?? fileURLToPath(new URL('../../web/node_modules/axe-core/axe.min.js', import.meta.url));
const FAILING_IMPACTS = new Set(['serious', 'critical']);

// The findings on the screen as it is now, one line each: rule, impact and where.
async function findings(session) {
  const loaded = await session.execute('return typeof window.axe;');
  if (loaded !== 'object') {
    await session.execute(readFileSync(AXE_SOURCE, 'utf8'));
  }
  const violations = await session.executeAsync(`
    const done = arguments[0];
    window.axe
      .run(document, { resultTypes: ['violations'] })
      .then((result) => done(result.violations.map((v) => ({
        id: v.id, impact: v.impact, help: v.help,
        targets: v.nodes.map((node) => node.target.join(' ') + ' ' + (node.failureSummary || '')),
      }))), (error) => done([{ id: 'axe-error', impact: 'critical', help: String(error), targets: [] }]));`);
  return violations.filter((violation) => FAILING_IMPACTS.has(violation.impact));
}

export async function expectAccessible(session, screen) {
  const serious = await findings(session);
  assert.deepEqual(serious, [], `${screen}: ${JSON.stringify(serious, null, 2)}`);
}

// The same day a year earlier; 29 February goes back to the leap year before.
function oneYearBefore(date) {
  const years = date.endsWith('-02-29') ? 4 : 1;
  return `${Number(date.slice(0, 4)) - years}${date.slice(4)}`;
}

const cancelDialog = "//*[@role='alertdialog']//button[text()='取消']";

// Every screen once: setup, the diary with entries and one selected, the editor, each
// confirmation, the dashboard, the settings page, and the unlock screen with and without its
// error. `prefix` names the screenshots.
export async function auditEveryScreen(session, prefix) {
  await session.find(byText('设置主密码以保护数据'));
  await expectAccessible(session, 'setup');

  await createPassword(session, 'audit 审查');
  await expectAccessible(session, 'empty diary');
  await writeEntry(session, { title: '第一篇', content: '第一行\n第二行', tags: '生活,工作', mood: '😊' });
  await expectAccessible(session, 'editor');
  await save(session);
  await writeEntry(session, { title: '第二篇', content: '雨天。', weather: '🌧️' });
  await setEntryDate(session, oneYearBefore(await session.execute('return document.querySelector("input[type=date]").value;')));
  await save(session);
  await session.find("//h2[text()='那年今日']");
  await expectAccessible(session, 'diary with 那年今日');
  await session.click("//button[@aria-label='日历']");
  await session.find("//*[@role='grid']");
  await expectAccessible(session, 'calendar');
  await session.click("//button[@aria-label='日历']");
  await session.click(byText('😊 第一篇'));
  await session.find("//h1[contains(., '第一篇')]");
  await expectAccessible(session, 'diary with a selected entry');
  await keep(session, `${prefix}-diary`);

  await session.click("//button[@aria-label='删除']");
  await session.find(byText('删除这篇日记？'));
  await expectAccessible(session, 'delete confirmation');
  await session.click(cancelDialog);

  await goTo(session, '仪表盘');
  await session.find(byText('心情统计'));
  await expectAccessible(session, 'dashboard');

  await goTo(session, '设置');
  await session.find(byText('导出数据'));
  await session.find(byText('还没有备份'));
  await expectAccessible(session, 'settings');
  await keep(session, `${prefix}-settings`);

  await session.click(byText('清除所有数据'));
  await session.find(byText('清除所有数据？'));
  await expectAccessible(session, 'wipe confirmation');
  await session.click(cancelDialog);

  await session.click("//button[@data-testid='create-backup']");
  await session.find("//li[@data-testid='backup-row']");
  await session.click("//li[@data-testid='backup-row']//button[@data-testid='restore-backup']");
  await session.find(byText('恢复到这个备份？'));
  await expectAccessible(session, 'restore confirmation');
  await session.click(cancelDialog);

  await session.click("//button[@data-testid='encryption-switch']");
  await session.find(byText('加密日记内容？'));
  await expectAccessible(session, 'encrypt confirmation');
  await session.click("//*[@role='alertdialog']//button[text()='加密']");
  await session.find("//button[@data-testid='encryption-switch'][@aria-checked='true'][not(@disabled)]", 30000);
  await session.click("//button[@data-testid='encryption-switch']");
  await session.find(byText('关闭加密？'));
  await expectAccessible(session, 'decrypt confirmation');
  await keep(session, `${prefix}-confirmation`);
  await session.click(cancelDialog);

  await session.click(byText('锁定'));
  await session.find(byText('输入主密码解锁'));
  await expectAccessible(session, 'unlock');
  await session.type("//*[@placeholder='主密码']", 'wrong');
  await session.click(byText('解锁'));
  await session.find("//*[@role='alert']");
  await expectAccessible(session, 'unlock with its error');
  await keep(session, `${prefix}-unlock-error`);
}
