// Finding a day instead of a word: last year's entry through the calendar and through 那年今日;
// the year at a glance on the dashboard.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { byText } from './webdriver.mjs';
import { createPassword, goTo, keep, openApp, save, setEntryDate, thisDay, writeEntry } from './steps.mjs';

let session;

before(async () => {
  session = await openApp();
});

after(async () => {
  await session?.end();
});

const { today, yearsBack, lastYear } = thisDay();
const heading = () => session.text('//h1');

test('last year comes back through 那年今日 and through the calendar', async () => {
  await createPassword(session, '日历 calendar');
  await writeEntry(session, { title: '去年的今天', content: '去年这天下雪了。', mood: '😴' });
  await setEntryDate(session, lastYear);
  await save(session);
  await writeEntry(session, { title: '今天', content: '今天晴。', mood: '😊', tags: '散步, 晴天' });
  await save(session);

  // Nothing selected: the day in earlier years shows under the hint, and opens from there.
  const card = `//section[.//h2[text()='那年今日']]//button[contains(., '${lastYear.slice(0, 4)}年')][contains(., '去年的今天')]`;
  await session.find(card);
  await keep(session, '80-on-this-day');
  await session.click(card);
  assert.equal(await heading(), '😴 去年的今天');

  // The calendar: this month first, with today marked; ‹ a year's worth of times reaches the month
  // of the earlier entry.
  await session.click("//button[@aria-label='日历']");
  await session.find(`//*[@role='gridcell'][@data-date='${today}'][@aria-current='date']`);
  await session.find(`//*[@role='option'][@aria-label='今天，${today}']`);
  await session.gone("//*[@role='option'][contains(@aria-label, '去年的今天')]");
  for (let month = 0; month < 12 * yearsBack; month += 1) {
    await session.click("//button[@aria-label='上个月']");
  }
  const day = `//*[@role='gridcell'][@data-date='${lastYear}']`;
  await session.find(`${day}[contains(@aria-label, '1 篇')]`);
  await session.click(day);
  await session.find(`${day}[@aria-selected='true']`);
  await keep(session, '81-calendar');
  await session.click(`//*[@role='option'][@aria-label='去年的今天，${lastYear}']`);
  assert.equal(await heading(), '😴 去年的今天');
});

test('the dashboard draws the year, and a tag leads back to its entries', async () => {
  await goTo(session, '仪表盘');
  const cell = `//*[@data-testid='heatmap']/*[@data-date='${today}']`;
  await session.find(`${cell}[@data-level='1']`);
  // Its tooltip, shown on hover, names the day and its figures.
  const tooltip = await session.execute('return arguments[0].querySelector("title").textContent;', [
    await session.element(cell),
  ]);
  assert.match(tooltip, /^\d{4}年\d{1,2}月\d{1,2}日：1 篇，4 字$/);
  // The keyboard's cursor starts on today, and the line below the chart names it.
  await session.execute("document.querySelector('[aria-label^=\"写作热力图\"]').focus();");
  await session.find(`//p[@aria-live='polite'][contains(., '1 篇，4 字')]`);
  await session.find("//section[.//h2[text()='近 12 个月的心情']]//*[local-name()='svg']");
  await keep(session, '82-dashboard-charts');

  await session.click("//section[.//h2[text()='常用标签']]//button[contains(., '散步')]");
  await session.find("//*[@aria-current='page'][normalize-space(.)='日记']");
  assert.equal(await session.value("//input[@aria-label='搜索日记']"), '散步');
  await session.find(`//*[@role='option'][@aria-label='今天，${today}']`);
  await session.gone("//*[@role='option'][contains(@aria-label, '去年的今天')]");
});
