// A person's first days with Inkmoss, in the real window against the real back end.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { PAGE_INVOKE } from './steps.mjs';
import { Session, byPlaceholder, byText } from './webdriver.mjs';

const PAGE = 'app://localhost/index.html';
let session;

async function keep(name) {
  await session.screenshot(`${process.env.SCREENSHOT_DIR}/${name}.png`);
}

before(async () => {
  session = await Session.start(Number(process.env.WEBDRIVER_PORT), process.env.QUILLNEST_APP, [
    '--automation',
  ]);
  await session.navigate(PAGE);
});

after(async () => {
  await session?.end();
});

test('first run: set a password, lock, refuse a wrong one, unlock to the same page', async () => {
  await session.find(byText('设置主密码以保护数据'));
  await keep('01-setup');

  await session.type(byPlaceholder('主密码'), 'correct horse 秘密');
  await session.type(byPlaceholder('确认密码'), 'correct horse 秘密');
  await session.click(byText('创建密码'));
  await session.find(byText('锁定'));
  await session.click(byText('设置'));
  await keep('02-main');

  await session.click(byText('锁定'));
  await session.find(byText('输入主密码解锁'));
  await session.type(byPlaceholder('主密码'), 'wrong');
  await session.click(byText('解锁'));
  assert.equal(await session.text("//*[@role='alert']"), '主密码错误');
  await keep('03-wrong-password');

  await session.clear(byPlaceholder('主密码'));
  await session.type(byPlaceholder('主密码'), 'correct horse 秘密');
  await session.click(byText('解锁'));
  await session.find("//*[@aria-current='page'][normalize-space(.)='设置']");
});

test('the page runs under its content security policy', async () => {
  const ran = await session.execute(`
    const script = document.createElement('script');
    script.textContent = 'window.inlineScriptRan = true;';
    document.head.appendChild(script);
    return window.inlineScriptRan === true;`);
  assert.equal(ran, false);
});

test('only the app itself can reach the bridge', async () => {
  const reach = await session.executeAsync(`
    const done = arguments[0];
    const frame = document.createElement('iframe');
    document.body.appendChild(frame);
    let replies = 0;
    frame.contentDocument.addEventListener('quillnest-reply', () => replies++);
    frame.contentDocument.dispatchEvent(new CustomEvent('quillnest-invoke', {
      detail: JSON.stringify({ id: 1, cmd: 'lock', args: {} }) }));
    setTimeout(() => done({ handlers: typeof window.webkit, replies }), 500);`);
  assert.deepEqual(reach, { handlers: 'undefined', replies: 0 });
  // The app is still unlocked: the frame's request never arrived.
  await session.find(byText('锁定'));
});

test('ten megabytes and markup in every field cross the bridge intact and show as text', async () => {
  const crossed = await session.executeAsync(`
    const done = arguments[0];
    ${PAGE_INVOKE}
    const content = '下雨了 🌧️ </script><img src=x onerror="window.hacked=1">\\n'.repeat(200000);
    const req = { title: '<img src=x onerror="window.hacked=2">', content,
      mood: '<script>window.hacked=3</script>', weather: '☀️', tags: '</script>,<b>粗</b>', date: '2026-12-16' };
    invoke('create_entry', { req }).then(async (created) => {
      const listed = await invoke('get_entries', {});
      const stored = listed.result.find((entry) => entry.id === created.result.id);
      done({ size: new Blob([content]).size, same: stored.content === content && stored.title === req.title
        && stored.mood === req.mood && stored.tags === req.tags });
    });`);
  assert.ok(crossed.size > 10_000_000, `only ${crossed.size} bytes`);
  assert.equal(crossed.same, true);

  await session.click("//nav//*[normalize-space(.)='日记']");
  await session.click(byText('<script>window.hacked=3</script> <img src=x onerror="window.hacked=2">'));
  await session.find(byText('<b>粗</b>'));
  const planted = await session.execute(
    "return { elements: document.querySelectorAll('#root img, #root script, #root b').length, hacked: window.hacked };",
  );
  assert.deepEqual(planted, { elements: 0, hacked: null });
  await keep('04-markup-as-text');
});

test('links never take the window away from the app', async () => {
  const cases = [
    ['https://example.com/', ''],
    ['https://example.com/', '_blank'],
    ['file:///etc/hostname', '_blank'],
    ['file:///etc/hostname', ''],
  ];
  for (const [href, target] of cases) {
    await session.execute(
      `const link = document.createElement('a');
       link.id = 'probe-link';
       link.href = arguments[0];
       link.target = arguments[1];
       link.textContent = 'probe';
       link.style = 'position: fixed; top: 0; left: 0; z-index: 10000';
       document.body.appendChild(link);`,
      [href, target],
    );
    await session.click("//a[@id='probe-link']");
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await session.execute('return location.href'), PAGE, `${href} ${target}`);
    await session.execute("document.getElementById('probe-link').remove()");
  }
  await session.find(byText('锁定'));
});
