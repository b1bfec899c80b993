// The diary locks with the desktop session: the screen locking, this login session locking and
// the machine going to sleep, each sent the way the desktop's services send it, on private
// buses. Signals that do not mean "lock now" leave the diary open.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, test } from 'node:test';
import { byPlaceholder, byText } from './webdriver.mjs';
import { createPassword, keep, openApp } from './steps.mjs';

const PASSWORD = '会话 lock 测试';
let session;

// One signal on the session or the system bus, sent by `gdbus emit` as a client of that bus
// (with `--address` it would send before joining the bus, and the bus would pass nothing on).
function emit(bus, path, signal, ...values) {
  execFileSync('gdbus', ['emit', `--${bus}`, '--object-path', path, '--signal', signal, ...values], {
    env: {
      ...process.env,
      DBUS_SESSION_BUS_ADDRESS: process.env.SESSION_BUS,
      DBUS_SYSTEM_BUS_ADDRESS: process.env.SYSTEM_BUS,
    },
  });
}

const screenSaver = (active) =>
  emit('session', '/org/freedesktop/ScreenSaver', 'org.freedesktop.ScreenSaver.ActiveChanged', active);
// The app runs with XDG_SESSION_ID=7, whose object logind names "_37".
const sessionLock = (id) =>
  emit('system', `/org/freedesktop/login1/session/${id}`, 'org.freedesktop.login1.Session.Lock');
const sleepSoon = (going) =>
  emit('system', '/org/freedesktop/login1', 'org.freedesktop.login1.Manager.PrepareForSleep', going);

async function unlock() {
  await session.type(byPlaceholder('主密码'), PASSWORD);
  await session.click(byText('解锁'));
  await session.find(byText('锁定'));
}

// Long enough for a signal that would lock to have done so.
async function staysOpen() {
  await sleep(700);
  await session.find(byText('锁定'));
}

before(async () => {
  session = await openApp();
});

after(async () => {
  await session?.end();
});

test('each lock signal locks the diary, and the others do not', async (t) => {
  await createPassword(session, PASSWORD);
  for (const [what, send] of [
    ['the screen saver starts', () => screenSaver('true')],
    ['this login session locks', () => sessionLock('_37')],
    ['the machine is going to sleep', () => sleepSoon('true')],
  ]) {
    await t.test(what, async () => {
      send();
      await session.find(byText('输入主密码解锁'));
      await unlock();
    });
  }

  screenSaver('false');
  sessionLock('_38');
  sleepSoon('false');
  await staysOpen();
});

test('an open editor keeps its text through a session lock', async () => {
  await session.click("//button[@aria-label='写日记']");
  await session.type(byPlaceholder('标题 *'), '锁屏前没写完');
  screenSaver('true');
  await session.find(byText('输入主密码解锁'));
  await keep(session, '50-session-locked');
  await unlock();
  assert.equal(await session.value(byPlaceholder('标题 *')), '锁屏前没写完');
});
