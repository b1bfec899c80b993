// The daily reminder in the real window, on a private session bus whose notification server is a
// stand-in that records what it is asked to show: the reminder comes once its minute has passed
// and today has no entry, says nothing of the diary, comes once a day, and activated while the
// diary is locked opens a new entry after the unlock. 登录时在后台启动 writes and removes the
// login entry.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, test } from 'node:test';
import { byPlaceholder, byText } from './webdriver.mjs';
import { PAGE_INVOKE, createPassword, goTo, keep, openApp } from './steps.mjs';

const PASSWORD = '提醒 correct horse';
const home = process.env.QUILLNEST_HOME;
const shown = `${home}/notifications.jsonl`;
const bus = { ...process.env, DBUS_SESSION_BUS_ADDRESS: process.env.SESSION_BUS };
let server;
let session;

const notifications = () =>
  existsSync(shown)
    ? readFileSync(shown, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line))
    : [];

async function waitFor(check, what, timeout = 15000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (check()) {
      return;
    }
    await sleep(100);
  }
  throw new Error(`no ${what} within ${timeout} ms`);
}

before(async () => {
  server = spawn('/usr/bin/python3', [new URL('./notification_server.py', import.meta.url).pathname, shown], {
    env: bus,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  await new Promise((ready, failed) => {
    server.stdout.once('data', ready);
    server.once('exit', () => failed(new Error('the notification stand-in ended')));
  });
  session = await openApp();
});

after(async () => {
  await session?.end();
  server?.kill();
});

test('the reminder comes once, says nothing of the diary, and opens a new entry after the unlock', async () => {
  await createPassword(session, PASSWORD);
  await session.executeAsync(
    `const done = arguments[arguments.length - 1];
    ${PAGE_INVOKE}
    invoke('create_entry', { req: { title: '秘密的标题', content: '秘密的内容', date: '2020-01-01' } }).then(() => done());`,
  );
  await goTo(session, '设置');
  await session.find("//input[@data-testid='reminder-time']");
  await session.click("//*[@data-testid='reminder-switch']");
  await session.find("//input[@data-testid='reminder-time'][not(@disabled)]");
  // The minute is one that has passed today, whenever the test runs.
  await session.execute(
    `const time = document.querySelector('[data-testid=reminder-time]');
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(time, '00:00');
    time.dispatchEvent(new Event('change', { bubbles: true }));`,
  );
  await waitFor(() => notifications().length > 0, 'notification');
  const [reminder] = notifications();
  assert.equal(reminder.summary, '该写日记了');
  assert.equal(reminder.body, '今天还没有写日记，花几分钟记下今天吧。');
  assert.ok(!JSON.stringify(reminder).includes('秘密'), JSON.stringify(reminder));
  await keep(session, '98-reminder-settings');

  // Changing the minute again the same day gives no second one.
  await session.execute(
    `const time = document.querySelector('[data-testid=reminder-time]');
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(time, '00:01');
    time.dispatchEvent(new Event('change', { bubbles: true }));`,
  );
  await session.find("//*[@data-testid='writing-status'][text()='已保存']");
  await sleep(2500);
  assert.equal(notifications().length, 1);

  // Activated while the diary is locked: the lock screen first, then a new entry.
  await session.click(byText('锁定'));
  await session.find(byText('输入主密码解锁'));
  execFileSync('gdbus', [
    'call', '--session', '--dest', 'org.freedesktop.Notifications', '--object-path', '/org/freedesktop/Notifications',
    '--method', 'org.quillnest.TestNotifications.Activate', String(reminder.id),
  ], { env: bus });
  await sleep(500);
  assert.equal(await session.execute("return document.querySelector('[role=dialog]') === null;"), true);
  await session.type(byPlaceholder('主密码'), PASSWORD);
  await session.keys('\uE007');
  await session.find("//*[@role='dialog'][@aria-label='写日记']");
  await keep(session, '98-reminder-new-entry');
});

test('登录时在后台启动 writes the login entry and takes it away', async () => {
  const entry = `${home}/.config/autostart/cn.tessaloft.quillnest.desktop`;
  await session.keys('\uE00C');
  await goTo(session, '设置');
  await session.click("//*[@data-testid='start-at-login-switch']");
  await waitFor(() => existsSync(entry), 'login entry');
  const text = readFileSync(entry, 'utf8');
  assert.match(text, /^Exec="[^"]*quillnest" --background$/m);
  assert.match(text, /^X-GNOME-Autostart-enabled=true$/m);
  assert.equal(await session.execute("return document.querySelector('[data-testid=start-at-login-switch]').getAttribute('aria-checked');"), 'true');
  await session.click("//*[@data-testid='start-at-login-switch']");
  await waitFor(() => !existsSync(entry), 'login entry removed');
});
