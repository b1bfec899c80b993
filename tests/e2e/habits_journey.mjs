// The habits a diary helps with, in the real window: a tag renamed from the settings' list with
// the keyboard, merged and deleted, with the entries carrying the result; the day's question taken
// as a new entry's title; a template made in the settings and chosen from the keyboard; a daily
// goal set in the settings and met on the dashboard. Light and dark windows run the same steps, and every new
// screen passes the audit in both.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { expectAccessible } from './audit.mjs';
import { PAGE_INVOKE, createPassword, goTo, keep, openApp } from './steps.mjs';

const TAB = '\uE004';
const ENTER = '\uE007';
const SPACE = '\uE00D';

async function entriesTags(session) {
  return session.executeAsync(
    `const done = arguments[arguments.length - 1];
    ${PAGE_INVOKE}
    invoke('get_entries', {}).then((reply) => done(Object.fromEntries(reply.result.map((entry) => [entry.title, entry.tags]))));`,
  );
}

// Presses Tab until the focus is on the element the XPath names.
async function tabTo(session, xpath, limit = 60) {
  for (let step = 0; step < limit; step += 1) {
    const focused = await session.execute(
      `return document.activeElement === document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;`,
      [xpath],
    );
    if (focused) {
      return;
    }
    await session.keys(TAB);
  }
  throw new Error(`Tab never reached ${xpath}`);
}

export function habitsJourney(appearance, shots) {
  let session;

  before(async () => {
    session = await openApp();
  });

  after(async () => {
    await session?.end();
  });

  test(`tags are renamed, merged and deleted from the settings' list (${appearance})`, async () => {
    await createPassword(session, '习惯 correct horse');
    await session.executeAsync(
      `const done = arguments[arguments.length - 1];
      ${PAGE_INVOKE}
      (async () => {
        for (const [title, tags] of [['一', '旅行, 周末'], ['二', '周末，假日'], ['三', ' 旅行 '], ['四', '旅行者']]) {
          await invoke('create_entry', { req: { title, content: '内容', tags } });
        }
        done();
      })();`,
    );
    await goTo(session, '设置');
    await session.find("//ul[@data-testid='tag-list']//li[.//span[text()='旅行']][.//span[text()='2 篇']]");
    await expectAccessible(session, `tags (${appearance})`);

    // From the keyboard: Tab to the tag's rename button, a new name typed, Enter.
    await tabTo(session, "//button[@aria-label='重命名标签 旅行']");
    await session.keys(ENTER);
    await session.find("//*[@data-testid='tag-dialog']");
    await session.keys('\uE009', 'a');
    await session.keys(...'出游');
    await expectAccessible(session, `rename a tag (${appearance})`);
    await keep(session, `${shots}-rename`);
    await session.keys(ENTER);
    await session.find("//*[@data-testid='tag-status'][text()='已更新 2 篇日记']");
    assert.deepEqual(await entriesTags(session), { 一: '出游, 周末', 二: '周末，假日', 三: '出游', 四: '旅行者' });

    // Merged into a tag an entry has already: one left.
    await session.click("//button[@aria-label='合并标签 周末']");
    await session.find("//*[@data-testid='tag-dialog']//select");
    await session.execute(
      `const select = document.querySelector('[data-testid=tag-field]');
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, '出游');
      select.dispatchEvent(new Event('change', { bubbles: true }));`,
    );
    await expectAccessible(session, `merge a tag (${appearance})`);
    await session.click("//*[@data-testid='tag-dialog']//button[text()='合并']");
    await session.find("//*[@data-testid='tag-status'][text()='已更新 1 篇日记']");

    await session.click("//button[@aria-label='删除标签 周末，假日']");
    await session.find("//*[@role='alertdialog']");
    await session.keys(TAB);
    await session.keys(SPACE);
    await session.find("//*[@data-testid='tag-status'][text()='已更新 1 篇日记']");
    assert.deepEqual(await entriesTags(session), { 一: '出游', 二: '', 三: '出游', 四: '旅行者' });
    await keep(session, `${shots}-tags`);
  });

  test(`the day's question becomes a new entry's title from the keyboard (${appearance})`, async () => {
    await goTo(session, '日记');
    await session.click("//button[@aria-label='写日记']");
    const line = await session.text("//*[@data-testid='daily-question']/p");
    const question = line.replace(/^今日一问：/, '');
    assert.match(question, /^\S.{4,28}？$/);
    await expectAccessible(session, `the day's question (${appearance})`);
    await keep(session, `${shots}-question`);
    await tabTo(session, "//button[text()='用这个问题']");
    await session.keys(ENTER);
    await session.gone("//*[@data-testid='daily-question']");
    assert.equal(await session.value("//input[@aria-label='标题']"), question);
    assert.equal(await session.execute('return document.activeElement.getAttribute("aria-label");'), '内容');
    await session.keys('\uE00C');
    await session.gone("//*[@role='dialog']");
  });

  test(`a template made in the settings starts a new entry, chosen from the keyboard (${appearance})`, async () => {
    await goTo(session, '设置');
    await session.click("//button[@data-testid='new-template']");
    await session.type("//input[@data-testid='template-name']", '晨间');
    await session.type("//input[@data-testid='template-title']", '{星期}的早晨');
    await session.type("//textarea[@data-testid='template-content']", '**今天想做的事**：');
    await expectAccessible(session, `a template (${appearance})`);
    await keep(session, `${shots}-template`);
    await session.click("//*[@data-testid='template-dialog']//button[text()='保存']");
    await session.find("//ul[@data-testid='template-list']//span[text()='晨间']");

    await goTo(session, '日记');
    await session.click("//button[@aria-label='写日记']");
    await tabTo(session, "//select[@aria-label='模板']");
    // Down on the closed menu picks the first template, as a person would.
    await session.keys('\uE015');
    await session.executeAsync(
      `const done = arguments[arguments.length - 1];
      const filled = () => document.querySelector('input[aria-label="标题"]').value !== '' ? done() : setTimeout(filled, 50);
      filled();`,
    );
    assert.match(await session.value("//input[@aria-label='标题']"), /^星期[一二三四五六日]的早晨$/);
    assert.equal(await session.value("//textarea[@aria-label='内容']"), '**今天想做的事**：');
    await session.keys('\uE00C');
    await session.gone("//*[@role='dialog']");
  });

  test(`a daily goal set in the settings shows on the dashboard (${appearance})`, async () => {
    await goTo(session, '设置');
    const goal = "//input[@data-testid='daily-goal']";
    await session.clear(goal);
    await session.type(goal, '12');
    await session.keys(ENTER);
    await session.find("//*[@data-testid='writing-status'][text()='已保存']");
    await expectAccessible(session, `writing (${appearance})`);
    await goTo(session, '仪表盘');
    await session.find("//*[@data-testid='goal-card']//*[normalize-space(.)='/ 12 字']");
    // The four entries of the first test hold 8 characters today, short of it; one more reaches it.
    await session.executeAsync(
      `const done = arguments[arguments.length - 1];
      ${PAGE_INVOKE}
      invoke('create_entry', { req: { title: '今天', content: '今天走了很远的路。' } }).then(() => done());`,
    );
    await goTo(session, '日记');
    await goTo(session, '仪表盘');
    await session.find("//*[@data-testid='goal-card']//*[normalize-space(.)='/ 12 字 · 今天已达成 ✓']");
    assert.equal(await session.text("//*[@data-testid='goal-streaks']"), '连续达成 1 天 · 最长 1 天');
    await expectAccessible(session, `goal on the dashboard (${appearance})`);
    await keep(session, `${shots}-goal`);
  });
}
