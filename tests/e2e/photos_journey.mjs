// Photos in the real window: an entry that shows two photos and one that is gone, the large view
// opened and closed from the keyboard, the list's thumbnail, and the window's photo addresses,
// served by id only, with their type and no sniffing, never cached, and not at all while locked.
// Run in both appearances.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, test } from 'node:test';
import { expectAccessible } from './audit.mjs';
import { PAGE_INVOKE, createPassword, goTo, keep, openApp, save } from './steps.mjs';
import { byPlaceholder, byText, settle } from './webdriver.mjs';

const PASSWORD = '照片 correct horse';
const ENTER = '\uE007';
const ESCAPE = '\uE00C';
const GONE = '0f8fad5b-d9cb-469f-a165-70867728950e';

// A photo-sized picture, as a camera's JPEG.
function picture(width, height, from, to) {
  return execFileSync('convert', ['-size', `${width}x${height}`, `gradient:${from}-${to}`, 'jpg:-']).toString(
    'base64',
  );
}

export function photosJourney(appearance, shots) {
  let session;

  const chosen = `${process.env.QUILLNEST_HOME}/照片/湖.jpg`;
  const archive = `${process.env.QUILLNEST_HOME}/下载/日记 ${appearance}.zip`;

  before(async () => {
    execFileSync('mkdir', ['-p', `${process.env.QUILLNEST_HOME}/照片`, `${process.env.QUILLNEST_HOME}/下载`]);
    execFileSync('convert', ['-size', '900x600', 'gradient:#9ad0a0-#3c7a4a', chosen]);
    session = await openApp([`--photo-file=${chosen}`, `--export-to=${archive}`, `--import-file=${archive}`]);
  });

  after(async () => {
    await session?.end();
  });

  async function invoke(cmd, args) {
    const answer = await session.executeAsync(
      `const done = arguments[arguments.length - 1];
       ${PAGE_INVOKE}
       invoke(arguments[0], arguments[1]).then(done);`,
      [cmd, args],
    );
    assert.equal(answer.err, undefined, JSON.stringify(answer));
    return answer.result;
  }

  // What a fetch of each address answers in the page: status and the headers that matter, or
  // the failure's name.
  async function fetched(addresses) {
    return session.executeAsync(
      `const done = arguments[arguments.length - 1];
       Promise.all(arguments[0].map((address) => fetch(address).then(
         async (response) => ({ status: response.status, type: response.headers.get('content-type'),
           sniffing: response.headers.get('x-content-type-options'),
           cache: response.headers.get('cache-control'), size: (await response.arrayBuffer()).byteLength }),
         (error) => ({ failed: error.name })))).then(done);`,
      [addresses],
    );
  }

  test(`an entry shows its photos and opens them large (${appearance})`, async () => {
    await createPassword(session, PASSWORD);
    const lake = await invoke('add_photo', { data: picture(1600, 1000, '#7fb8e8', '#2f5f8f') });
    const cake = await invoke('add_photo', { data: picture(600, 800, '#f6c4a0', '#c0504d') });
    assert.deepEqual([lake.width, lake.height], [1600, 1000]);
    await invoke('create_entry', {
      req: {
        title: '湖边',
        content: `下午去了湖边。\n\n![傍晚的湖](media:${lake.id})\n\n还有一块蛋糕：\n\n![](media:${cake.id})\n\n![旧照片](media:${GONE})`,
        mood: '😊',
        weather: '☀️',
      },
    });
    // The list reads the diary again at unlock.
    await session.click(byText('锁定'));
    await session.type(byPlaceholder('主密码'), PASSWORD);
    await session.click(byText('解锁'));

    const option = "//*[@role='option'][@aria-label]";
    await session.find(`${option}//img[@src='/media/${lake.id}?thumb'][@alt='']`);
    await session.click(byText('😊 湖边'));
    const photo = `//article//button[@aria-label='傍晚的湖']/img[@src='/media/${lake.id}']`;
    await session.find(photo);
    await session.find(`//article//button[@aria-label='图片']/img[@src='/media/${cake.id}']`);
    await session.find(`//article//*[@role='img'][@aria-label='旧照片：图片不可用']`);
    await settle(
      () => session.execute("return [...document.querySelectorAll('article img')].map((image) => image.naturalWidth);"),
      (widths) => widths.length === 2 && widths.every((width) => width > 0),
    );
    // At the width of the pane, never wider than the photo itself.
    const fitted = await session.execute(
      `const [lake, cake] = document.querySelectorAll('article img');
       const pane = lake.closest('.entry-markdown').clientWidth;
       return { lake: lake.clientWidth <= pane && lake.clientWidth > 0, cake: cake.clientWidth <= 600 };`,
    );
    assert.deepEqual(fitted, { lake: true, cake: true });
    await keep(session, `${shots}-entry`);
    await expectAccessible(session, `entry with photos (${appearance})`);
    await session.execute("document.querySelector('article [role=img]').scrollIntoView({ block: 'center' });");
    await keep(session, `${shots}-gone`);

    await session.execute(`document.querySelector("article button[aria-label='傍晚的湖']").focus();`);
    await session.keys(ENTER);
    await session.find(`//*[@role='dialog'][@aria-label='傍晚的湖']//img[@src='/media/${lake.id}']`);
    await keep(session, `${shots}-large`);
    await expectAccessible(session, `photo opened large (${appearance})`);
    await session.keys(ESCAPE);
    await session.gone("//*[@role='dialog']");
    assert.equal(await session.execute('return document.activeElement.getAttribute("aria-label");'), '傍晚的湖');

    const [display, thumbnail, unknown, escaped, traversal] = await fetched([
      `/media/${lake.id}`,
      `/media/${lake.id}?thumb`,
      `/media/${GONE}`,
      `/media/${lake.id.replace('-', '%2D')}`,
      '/media/../quillnest.db',
    ]);
    assert.deepEqual(display, {
      status: 200,
      type: 'image/jpeg',
      sniffing: 'nosniff',
      cache: 'no-store',
      size: lake.bytes,
    });
    assert.equal(thumbnail.status, 200);
    for (const refused of [unknown, escaped, traversal]) {
      assert.ok(refused.failed || refused.status === 404, JSON.stringify(refused));
    }
    await session.click(byText('锁定'));
    await session.find(byPlaceholder('主密码'));
    const [locked] = await fetched([`/media/${lake.id}`]);
    assert.ok(locked.failed, JSON.stringify(locked));
  });

  test(`photos are added from the chooser, pasted and dropped in the editor (${appearance})`, async () => {
    await session.type(byPlaceholder('主密码'), PASSWORD);
    await session.click(byText('解锁'));
    await session.click("//button[@aria-label='写日记']");
    await session.type(byPlaceholder('标题 *'), '三张照片');
    await session.type(byPlaceholder('写下今天的故事...'), '选的：');
    await session.click("//*[@role='toolbar']//button[@aria-label='插入图片']");
    const picked = await settle(
      () => session.execute("return document.querySelector('textarea').value;"),
      (value) => value.includes('media:'),
    );
    assert.match(picked, /^选的：\n!\[\]\(media:[0-9a-f-]{36}\)$/);

    // A pasted image and a dropped one, as the window delivers them: files in a DataTransfer.
    await session.executeAsync(
      `const done = arguments[arguments.length - 1];
       const field = document.querySelector('textarea');
       const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
       const files = () => { const data = new DataTransfer(); data.items.add(new File([bytes], 'x.jpg', { type: 'image/jpeg' })); return data; };
       field.dispatchEvent(new ClipboardEvent('paste', { clipboardData: files(), bubbles: true, cancelable: true }));
       setTimeout(() => {
         field.dispatchEvent(new DragEvent('drop', { dataTransfer: files(), bubbles: true, cancelable: true }));
         done();
       }, 1500);`,
      [picture(400, 300, '#e8d080', '#b07020')],
    );
    const written = await settle(
      () => session.execute("return document.querySelector('textarea').value;"),
      (value) => (value.match(/media:/g) ?? []).length === 3,
    );
    assert.match(written, /^选的：\n(!\[\]\(media:[0-9a-f-]{36}\)\n){2}!\[\]\(media:[0-9a-f-]{36}\)$/);
    await keep(session, `${shots}-editor`);
    await expectAccessible(session, `editor with photos (${appearance})`);
    await save(session);
    await session.click(byText('😊 三张照片'));
    const widths = await settle(
      () => session.execute("return [...document.querySelectorAll('article img')].map((image) => image.naturalWidth);"),
      (shown) => shown.length === 3 && shown.every((width) => width > 0),
    );
    assert.deepEqual(widths, [900, 400, 400]);
  });

  test(`the diary leaves as an archive with its photos and comes back from it (${appearance})`, async () => {
    await goTo(session, '设置');
    await session.click(byText('导出数据（含图片）'));
    await session.find(byText('已导出 ✓'));
    const names = execFileSync('unzip', ['-Z1', archive]).toString().trim().split('\n');
    assert.equal(names[0], 'diary_export.json');
    assert.equal(names.filter((name) => /^media\/[0-9a-f-]{36}\.jpg$/.test(name)).length, 5);
    await keep(session, `${shots}-archive`);
    await expectAccessible(session, `settings with the archive buttons (${appearance})`);

    // An entry deleted takes its photos with it; the archive brings both back.
    const lake = (await invoke('get_entries', {})).find((entry) => entry.title === '湖边');
    const [photo] = lake.content.match(/media:[0-9a-f-]{36}/);
    await invoke('delete_entry', { id: lake.id });
    const [gone] = await fetched([`/media/${photo.slice(6)}`]);
    assert.ok(gone.failed || gone.status === 404, JSON.stringify(gone));
    await session.click(byText('导入数据（含图片）'));
    await session.find("//*[@data-testid='backup-status'][normalize-space(.)='已导入：新增 1，更新 0，未变 1 ✓']");
    const [back] = await fetched([`/media/${photo.slice(6)}`]);
    assert.equal(back.status, 200);
  });
}
