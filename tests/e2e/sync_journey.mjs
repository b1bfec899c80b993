// Syncing from the settings page: choosing a folder and a sync password, another computer (the
// command line, on its own diary) joining the same folder, a sync on request, a sync the window
// starts by itself when the other computer writes, and stopping after asking; each screen
// audited. Run in both appearances.
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { mkdirSync, mkdtempSync, readdirSync, renameSync } from 'node:fs';
import { createInterface } from 'node:readline';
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
// Each command is an object, or a function that makes it from the answers before it: a photo is
// kept only for an entry that refers to it within the process that added it.
async function otherComputer(...commands) {
  const child = spawn(process.env.QUILLNEST_CLI, ['--data-dir', other]);
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const answers = [];
  try {
    for (const command of [{ cmd: 'unlock', args: { password: '另一台' } }, ...commands]) {
      const line = JSON.stringify(typeof command === 'function' ? command(answers.slice(1)) : command);
      child.stdin.write(`${line}\n`);
      const { value } = await lines.next();
      const answer = JSON.parse(value);
      assert.equal(answer.err, undefined, `${line} → ${value}`);
      answers.push(answer.ok);
    }
  } finally {
    child.stdin.end();
    await once(child, 'close');
  }
  return answers.slice(1);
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
    await otherComputer(
      { cmd: 'create_entry', args: { req: { title: '另一台电脑写的', content: '晚上' } } },
      { cmd: 'set_sync_folder', args: { folder, password: SYNC_PASSWORD } },
    );
    const [entries] = await otherComputer({ cmd: 'get_entries' });
    assert.deepEqual(entries.map((entry) => entry.title).sort(), ['另一台电脑写的', '这台电脑写的']);

    // The window may have synced by itself already, once the other computer's files appeared.
    await session.click("//button[@data-testid='sync-now']");
    await session.find("//button[@data-testid='sync-now'][contains(., '已同步 ✓')]");
    await session.find("//*[@aria-label='其他设备']/li");
    await keep(session, `${shots}-status`);
    await goTo(session, '日记');
    await session.find("//*[@role='option'][contains(@aria-label, '另一台电脑写的')]");

    // A change the other computer writes into the folder reaches the window by itself.
    await otherComputer(
      { cmd: 'create_entry', args: { req: { title: '自己同步过来的', content: '深夜' } } },
      { cmd: 'sync_now' },
    );
    await session.find("//*[@role='option'][contains(@aria-label, '自己同步过来的')]", 20000);

    // A photo that reaches the folder after the entry showing it: the open entry and its line in
    // the list show it as soon as a pass has stored it, with nothing else drawn again.
    const jpeg = execFileSync('convert', ['-size', '800x500', 'gradient:#f0d080-#a05020', 'jpg:-']).toString('base64');
    const [photo] = await otherComputer(
      { cmd: 'add_photo', args: { data: jpeg } },
      ([added]) => ({ cmd: 'create_entry', args: { req: { title: '晚到的照片', content: `![日落](media:${added.id})` } } }),
      { cmd: 'sync_now' },
    );
    const devices = `${folder}/quillnest-sync/devices`;
    const aside = mkdtempSync(`${home}/aside-`);
    const photoFiles = readdirSync(devices).flatMap((device) =>
      readdirSync(`${devices}/${device}`)
        .filter((name) => name.startsWith(photo.id))
        .map((name) => ({ from: `${devices}/${device}/${name}`, to: `${aside}/${name}` })),
    );
    assert.equal(photoFiles.length, 1);
    renameSync(photoFiles[0].from, photoFiles[0].to);
    await session.find("//*[@role='option'][contains(@aria-label, '晚到的照片')]", 20000);
    await session.click("//*[@role='option'][contains(@aria-label, '晚到的照片')]");
    await session.find("//article//*[@role='img'][@aria-label='日落：图片不可用']");
    renameSync(photoFiles[0].to, photoFiles[0].from);
    await session.find("//article//button[@aria-label='日落']/img", 20000);
    const drawn = await session.execute(
      "const image = document.querySelector('article button img'); return image.complete && image.naturalWidth;",
    );
    assert.equal(drawn, 800);
    await session.find("//*[@role='option'][contains(@aria-label, '晚到的照片')]//img");
    await keep(session, `${shots}-late-photo`);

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
    const [status] = await otherComputer({ cmd: 'sync_now' }, { cmd: 'get_entries' });
    assert.deepEqual(status, { sent: 0, received: 0, conflicts: 0 });
  });
}
