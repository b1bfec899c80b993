// Finding a day instead of a word: last year's entry through the calendar and through 那年今日.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { byText } from './webdriver.mjs';
import { createPassword, keep, openApp, save, setEntryDate, writeEntry } from './steps.mjs';

let session;

before(async () => {
  session = await openApp();
});

after(async () => {
  await session?.end();
});

const pad = (value) => String(value).padStart(2, '0');
const now = new Date();
const today = `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
// On 29 February the nearest earlier year with that day is four years back.
const yearsBack = today.endsWith('-02-29') ? 4 : 1;
const lastYear = `${now.getFullYear() - yearsBack}${today.slice(4)}`;
const heading = () => session.text('//h1');

test('last year comes back through 那年今日 and through the calendar', async () => {
  await createPassword(session, '日历 calendar');
  await writeEntry(session, { title: '去年的今天', content: '去年这天下雪了。', mood: '😴' });
  await setEntryDate(session, lastYear);
  await save(session);
  await writeEntry(session, { title: '今天', content: '今天晴。', mood: '😊' });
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
