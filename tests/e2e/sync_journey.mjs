// Syncing from the settings page: choosing a folder and a sync password, another computer (the
// command line, on its own diary) joining the same folder, a sync on request, a sync the window
// starts by itself when the other computer writes, and stopping after asking; each screen
// audited. Run in both appearances.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { expectAccessible } from './audit.mjs';
import { createPassword, goTo, keep, openApp, save, seenInSettings, watchSettings, writeEntry } from './steps.mjs';
import { byText } from './webdriver.mjs';

const home = process.env.QUILLNEST_HOME;
mkdirSync(`${home}/Sync`, { recursive: true });
const folder = mkdtempSync(`${home}/Sync/diary-`);
const other = mkdtempSync(`${home}/other-computer-`);
const SYNC_PASSWORD = '两台电脑 sync';
let session;

// Runs commands on the other computer's diary, one process, unlocked first; the answers in order.
function otherComputer(...commands) {
  const lines = [{ cmd: 'unlock', args: { password: '另一台' } }, ...commands];
  const run = spawnSync(process.env.QUILLNEST_CLI, ['--data-dir', other], {
    input: lines.map((line) => JSON.stringify(line)).join('\n') + '\n',
    encoding: 'utf8',
  });
  const answers = run.stdout.trim().split('\n').map((line) => JSON.parse(line));
  for (const answer of answers.slice(1)) {
    assert.equal(answer.err, undefined, `${JSON.stringify(lines)} → ${run.stdout}`);
  }
  return answers.slice(1).map((answer) => answer.ok);
}

// Registers the journey; `shots` names its screenshots.
export function syncJourney(appearance, shots) {
  before(async () => {
    session = await openApp([`--sync-folder=${folder}`]);
    const setup = spawnSync(process.env.QUILLNEST_CLI, ['--data-dir', other], {
      input: `${JSON.stringify({ cmd: 'setup_master_password', args: { password: '另一台' } })}\n`,
    });
    assert.equal(setup.status, 0);
  });

  after(async () => {
    await session?.end();
  });

  test(`two computers keep one diary through a folder, ${appearance}`, async () => {
    await createPassword(session, '同步 correct horse');
    await writeEntry(session, { title: '这台电脑写的', content: '早上' });
    await save(session);

    await goTo(session, '设置');
    await session.find("//section[@aria-labelledby='sync-heading']");
    await expectAccessible(session, 'settings, not syncing');
    await session.click("//button[@data-testid='choose-sync-folder']");
    await session.find(byText('设置一个同步密码，其他电脑加入时需要输入它。可以使用主密码。'));
    await session.type("//input[@data-testid='sync-password']", SYNC_PASSWORD);
    await keep(session, `${shots}-password`);
    await session.click("//button[@data-testid='sync-start']");
    await session.find(`//*[@data-testid='sync-folder'][text()='${folder}']`);
    await session.find("//*[@data-testid='sync-last'][not(text()='尚未同步')]");
    await expectAccessible(session, 'settings, syncing');

    // The other computer joins the folder with the same sync password and brings its own entry.
    otherComputer(
      { cmd: 'create_entry', args: { req: { title: '另一台电脑写的', content: '晚上' } } },
      { cmd: 'set_sync_folder', args: { folder, password: SYNC_PASSWORD } },
    );
    const [entries] = otherComputer({ cmd: 'get_entries' });
    assert.deepEqual(entries.map((entry) => entry.title).sort(), ['另一台电脑写的', '这台电脑写的']);

    // The window may have synced by itself already, once the other computer's files appeared.
    await session.click("//button[@data-testid='sync-now']");
    await session.find("//button[@data-testid='sync-now'][contains(., '已同步 ✓')]");
    await session.find("//*[@aria-label='其他设备']/li");
    await keep(session, `${shots}-status`);
    await goTo(session, '日记');
    await session.find("//*[@role='option'][contains(@aria-label, '另一台电脑写的')]");

    // A change the other computer writes into the folder reaches the window by itself.
    otherComputer(
      { cmd: 'create_entry', args: { req: { title: '自己同步过来的', content: '深夜' } } },
      { cmd: 'sync_now' },
    );
    await session.find("//*[@role='option'][contains(@aria-label, '自己同步过来的')]", 20000);

    // The section shows this computer's sync as stored from its first frame, never the controls
    // of a diary that does not sync.
    await watchSettings(session);
    await goTo(session, '设置');
    await session.find("//button[@data-testid='sync-stop']");
    const syncShown = (await seenInSettings(session)).map((reading) => reading.sync).filter((text) => text !== null);
    assert.ok(syncShown.length > 0);
    assert.ok(syncShown.every((text) => !text.includes('选择文件夹')), JSON.stringify(syncShown));
    await session.click("//button[@data-testid='sync-stop']");
    await session.find("//*[@role='alertdialog']//p[contains(., '同步文件夹和其他电脑上的日记保持不变')]");
    await session.click("//*[@role='alertdialog']//button[text()='停止同步']");
    await session.find("//button[@data-testid='choose-sync-folder']");
    const [status] = otherComputer({ cmd: 'sync_now' }, { cmd: 'get_entries' });
    assert.deepEqual(status, { sent: 0, received: 0, conflicts: 0 });
  });
}
