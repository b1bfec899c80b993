// The whole-process figures, each beside its floor in the same run: the CLI's throughput, the
// page's size, the app's start, its memory, unlocking a large diary, and opening the dashboard of
// a larger one. Needs an X display
// (DISPLAY) and the binaries of a release build.
//
//   node bench/whole_process.mjs <build directory>

import { execFile, execFileSync, spawn } from 'node:child_process';
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { createReadStream, createWriteStream } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { brotliCompressSync, constants } from 'node:zlib';
import { PAGE_INVOKE } from '../tests/e2e/steps.mjs';
import { Session } from '../tests/e2e/webdriver.mjs';

const run = promisify(execFile);
const build = resolve(process.argv[2] ?? 'build-bench');
const app = join(build, 'quillnest');
const cli = join(build, 'quillnest-cli');
const tool = (name) => join(build, 'bench', name);
const scratch = mkdtempSync(join(tmpdir(), 'quillnest-bench-'));
const PASSWORD = '月光下的日记本-2026';
const ROUNDS = 7;
// Starts of the app and its two floor windows; see startAndMemory.
const START_ROUNDS = 11;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// `ratio` is given when it is not ours over floor (a median of rounds' ratios, say).
function line(name, ours, floor, unit, target, ratio = ours / floor) {
  const shown = (value) => `${value.toFixed(unit === 'KB' || unit === 'MB' ? 1 : 2)}${unit}`;
  const goal = target === undefined ? 'report' : target.toFixed(2);
  console.log(`BENCH ${name} ours=${shown(ours)} floor=${shown(floor)} ratio=${ratio.toFixed(2)} target=${goal}`);
}

// A fresh home for each program, so nothing carries over between runs, and no session bus.
function environment(name) {
  const home = join(scratch, name);
  mkdirSync(join(home, 'data'), { recursive: true });
  return {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CONFIG_HOME: join(home, 'config'),
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(scratch, 'no-bus')}`,
    WEBKIT_DISABLE_DMABUF_RENDERER: '1',
  };
}

async function fill(env, count) {
  await run(tool('fill_diary'), [join(env.XDG_DATA_HOME, 'cn.tessaloft.quillnest'), String(count), PASSWORD]);
}

function brotliSize(path) {
  return brotliCompressSync(readFileSync(path), {
    params: { [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY },
  }).length;
}

// The start-up bundle is every script and stylesheet but the chunks loaded later; the Markdown
// renderer is one of those, loaded when an entry is first shown.
function pageBundle() {
  const assets = join(build, 'page', 'assets');
  const files = readdirSync(assets).filter((file) => /\.(js|css)$/.test(file));
  let size = 0;
  for (const name of files.filter((file) => !file.startsWith('lazy-'))) {
    size += brotliSize(join(assets, name));
  }
  line('page_bundle', size / 1000, 25, 'KB', 1.0);
  const markdown = files.find((file) => file.startsWith('lazy-markdown-'));
  if (markdown === undefined) {
    throw new Error('no Markdown chunk in the page build');
  }
  line('markdown_chunk', brotliSize(join(assets, markdown)) / 1000, 45, 'KB', 1.0);
}

function timed(command, args, input, output, env) {
  return new Promise((done, fail) => {
    const began = process.hrtime.bigint();
    const child = spawn(command, args, { env, stdio: ['pipe', 'pipe', 'inherit'] });
    createReadStream(input).pipe(child.stdin);
    child.stdout.pipe(createWriteStream(output));
    child.on('error', fail);
    child.on('close', (code) =>
      code === 0 ? done(Number(process.hrtime.bigint() - began) / 1e9) : fail(new Error(`${command} ended with ${code}`)),
    );
  });
}

async function cliThroughput() {
  const input = join(scratch, 'lines.jsonl');
  writeFileSync(input, '{"cmd":"is_unlocked","args":{}}\n'.repeat(100_000));
  const env = environment('cli');
  const ours = [];
  const floor = [];
  for (let round = 0; round < 5; round += 1) {
    ours.push(await timed(cli, ['--data-dir', join(scratch, 'cli', 'diary')], input, join(scratch, 'cli.out'), env));
    floor.push(await timed('cat', [], input, join(scratch, 'cat.out'), env));
  }
  line('cli_throughput', median(ours) * 1000, median(floor) * 1000, 'ms');
}

async function probe(mode, frame, seconds, command, args, env) {
  const { stdout } = await run(tool('window_probe'), [mode, frame, String(seconds), '--', command, ...args], {
    env,
  });
  return Object.fromEntries([...stdout.matchAll(/(\w+)=([\d.]+)/g)].map(([, key, value]) => [key, Number(value)]));
}

// The page the start floor draws: the app's built index.html with every script taken out (its
// inline loader, script elements and module preloads), beside the same stylesheets and nothing
// else, so that no script can load. The lock screen is in the markup, so this window draws what
// the app's first frame draws, from markup and stylesheet alone.
function scriptlessPage() {
  const page = join(build, 'page');
  const folder = join(scratch, 'scriptless-page');
  mkdirSync(join(folder, 'assets'), { recursive: true });
  const html = readFileSync(join(page, 'index.html'), 'utf8')
    .replace(/<script\b[^>]*>[\s\S]*?<\/script>\s*/gi, '')
    .replace(/<link\b[^>]*\brel=["']?modulepreload\b[^>]*>\s*/gi, '');
  if (/<script\b|modulepreload/i.test(html) || !html.includes('rel="stylesheet"')) {
    throw new Error('the scriptless page still has a script, or lost its stylesheet');
  }
  writeFileSync(join(folder, 'index.html'), html);
  for (const name of readdirSync(join(page, 'assets')).filter((file) => file.endsWith('.css'))) {
    copyFileSync(join(page, 'assets', name), join(folder, 'assets', name));
  }
  return folder;
}

// The app opens on its lock screen (a diary with a password). Its floor is the bare window
// drawing the same lock screen without any script; the same window on an empty page is reported
// beside it. Each is watched the same way: from start until the screen shows its settled first
// frame, then its memory once it has idled.
//
// The three take turns at going first from round to round, so that whatever a start leaves warm
// for the next one falls on each of them alike. A start varies from round to round by more than
// the programs differ, so each side is the median of its rounds and the ratio the median of the
// rounds' own ratios: a slow spell that falls on one start moves that round alone.
async function startAndMemory() {
  const appEnv = environment('app');
  await fill(appEnv, 0);
  const windows = {
    app: { command: app, args: [], env: appEnv },
    floor: { command: tool('min_window'), args: [scriptlessPage()], env: environment('floor') },
    empty: { command: tool('min_window'), args: [], env: environment('empty') },
  };
  const names = Object.keys(windows);
  for (const name of names) {
    const window = windows[name];
    window.frame = join(scratch, `${name}.frame`);
    window.runs = [];
    await probe('reference', window.frame, 4, window.command, window.args, window.env);
  }
  for (let round = 0; round < START_ROUNDS; round += 1) {
    for (let turn = 0; turn < names.length; turn += 1) {
      const window = windows[names[(round + turn) % names.length]];
      window.runs.push(await probe('measure', window.frame, 3, window.command, window.args, window.env));
    }
  }
  const figure = (name, floor, key, scale, unit, target) => {
    const ours = windows.app.runs.map((run) => run[key]);
    const floors = windows[floor].runs.map((run) => run[key]);
    const ratios = ours.map((value, round) => value / floors[round]);
    line(name, median(ours) / scale, median(floors) / scale, unit, target, median(ratios));
  };
  figure('app_start', 'floor', 'ready_ms', 1, 'ms', 1.1);
  figure('app_rss', 'floor', 'rss_kb', 1024, 'MB', 1.1);
  figure('app_pss', 'floor', 'pss_kb', 1024, 'MB', 1.1);
  figure('app_start_empty', 'empty', 'ready_ms', 1, 'ms');
  figure('app_rss_empty', 'empty', 'rss_kb', 1024, 'MB');
  figure('app_pss_empty', 'empty', 'pss_kb', 1024, 'MB');
}

async function startDriver(env) {
  const port = 20000 + Math.floor(Math.random() * 40000);
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: 'ignore' });
  for (let attempt = 0; attempt < 50; attempt += 1) {
    if (await fetch(`http://127.0.0.1:${port}/status`).then(() => true, () => false)) {
      return { driver, port };
    }
    await new Promise((done) => setTimeout(done, 100));
  }
  driver.kill();
  throw new Error('WebKitWebDriver did not start');
}

// Script text that runs `setup` untimed, then `click`, and answers the milliseconds until
// `ready` holds and two frames have shown the page; `then` runs once it holds, before the frames
// are waited for. The script's last argument is the answer's callback, its first `text`.
const untilDrawn = ({ setup = '', click, ready, then = '' }) => `
  const done = arguments[arguments.length - 1];
  const text = arguments[0];
  ${setup}
  const began = performance.now();
  ${click};
  const check = () => {
    if (${ready}) {
      ${then}
      requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - began)));
    } else {
      requestAnimationFrame(check);
    }
  };
  check();`;

// Clicks the button among `buttons` whose text is `label`, until `drawn` matches an element.
const clickUntilDrawn = (buttons, label, drawn) =>
  untilDrawn({
    click: `[...document.querySelectorAll('${buttons}')].find((button) => button.textContent === '${label}').click()`,
    ready: `document.querySelector('${drawn}')`,
  });

// From the click on 解锁 until the list is on screen.
const UNLOCK_TO_LIST = clickUntilDrawn('button', '解锁', '[role=option]');

// The same data's round trip alone: unlock and get_entries through the bridge, parsed as the
// page parses them, nothing drawn.
const ROUND_TRIP = `
  const [done, password] = [arguments[1], arguments[0]];
  ${PAGE_INVOKE}
  invoke('lock', {}).then(async () => {
    const began = performance.now();
    await invoke('unlock', { password });
    const entries = await invoke('get_entries', {});
    done([performance.now() - began, entries.result.length]);
  });`;

async function diary10k() {
  const env = environment('diary');
  await fill(env, 10_000);
  const { driver, port } = await startDriver(env);
  try {
    const session = await Session.start(port, app, ['--automation']);
    await session.navigate('app://localhost/index.html');
    const ours = [];
    const floor = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      await session.type("//input[@placeholder='主密码']", PASSWORD);
      ours.push(await session.executeAsync(UNLOCK_TO_LIST));
      const [elapsed, count] = await session.executeAsync(ROUND_TRIP, [PASSWORD]);
      if (count !== 10_000) {
        throw new Error(`get_entries listed ${count} entries`);
      }
      floor.push(elapsed);
      await session.click("//*[text()='锁定']");
      await session.find("//input[@placeholder='主密码']");
    }
    await session.end();
    line('diary_10k', median(ours), median(floor), 'ms', 2.0);
  } finally {
    driver.kill();
  }
}

// From the click on 仪表盘 until the heatmap is on screen.
const OPEN_DASHBOARD = clickUntilDrawn('nav button', '仪表盘', '[data-testid=heatmap] rect');

// The dashboard's three commands alone, sent together as the page sends them and parsed, over
// the range its charts draw: from the heatmap's first Monday, a year back, or the first of the
// month eleven months back, whichever is earlier.
const DASHBOARD_ROUND_TRIP = `
  const done = arguments[0];
  ${PAGE_INVOKE}
  const day = (date) => date.getFullYear() + '-' + String(date.getMonth() + 1).padStart(2, '0') + '-' +
    String(date.getDate()).padStart(2, '0');
  const now = new Date();
  const monday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - ((now.getDay() + 6) % 7) - 52 * 7);
  const monthStart = new Date(now.getFullYear(), now.getMonth() - 11, 1);
  const from = day(monday < monthStart ? monday : monthStart);
  const began = performance.now();
  Promise.all([
    invoke('get_dashboard', {}),
    invoke('get_activity', { from, to: day(now) }),
    invoke('get_tag_stats', {}),
  ]).then((answers) => done([performance.now() - began, answers.every((answer) => 'result' in answer)]));`;

// Unlocks the window's diary and waits for `shown`.
async function unlock(session, shown) {
  await session.type("//input[@placeholder='主密码']", PASSWORD);
  await session.click("//button[text()='解锁']");
  await session.find(shown, 60_000);
}

// A window on a new diary of `count` entries, unlocked until its list is read, for `body`.
async function inUnlockedWindow(name, count, body) {
  const env = environment(name);
  await fill(env, count);
  const { driver, port } = await startDriver(env);
  try {
    const session = await Session.start(port, app, ['--automation']);
    await session.navigate('app://localhost/index.html');
    await unlock(session, count > 0 ? '//*[@role="option"]' : "//*[text()='锁定']");
    await body(session);
    await session.end();
  } finally {
    driver.kill();
  }
}

async function dashboard100k() {
  await inUnlockedWindow('dashboard', 100_000, async (session) => {
    const ours = [];
    const floor = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      ours.push(await session.executeAsync(OPEN_DASHBOARD));
      await session.click("//nav//button[normalize-space(.)='设置']");
      await session.find("//*[text()='导出数据']");
      const [elapsed, answered] = await session.executeAsync(DASHBOARD_ROUND_TRIP);
      if (!answered) {
        throw new Error('a dashboard command failed');
      }
      floor.push(elapsed);
    }
    line('dashboard_page_100k', median(ours), median(floor), 'ms', 2.0);
  });
}

// A 10,000-character entry of Chinese prose with every kind of mark a diary uses.
function markdownEntry() {
  const block = [
    '## 上午',
    '今天早上六点起床，先去公园跑了**五公里**，路上看到很多人在打太极。回家洗了澡，做了早饭。',
    '',
    '- 牛奶和面包',
    '- 一个苹果',
    '- 一杯咖啡，读了[一篇文章](https://example.com/article)',
    '',
    '### 下午',
    '下午在家整理书架，把看完的书放到一边，准备送给朋友。*慢慢来，比较快。*',
    '',
    '| 时间 | 事情 | 心情 |',
    '|:--|:--|:--|',
    '| 九点 | 买菜 | 平静 |',
    '| 三点 | 看书 | 开心 |',
    '',
  ].join('\n');
  return block.repeat(Math.ceil(10_000 / block.length)).slice(0, 10_000);
}

// Clicks the list's option named `title`, until the entry's title heads the view and `drawn`
// matches in it; what the floor added to the view before is taken away first.
const openEntryUntilDrawn = (title, drawn, then = '') =>
  untilDrawn({
    setup: `for (const block of document.querySelectorAll('article > .entry-plain')) {
      block.remove();
    }`,
    click: `[...document.querySelectorAll('[role=option]')].find((option) => option.textContent.includes('${title}')).click()`,
    ready: `document.querySelector('article h1')?.textContent.includes('${title}') && document.querySelector('${drawn}')`,
    then,
  });

// Ours: the entry drawn with its Markdown. The floor: the same click on an empty entry, then the
// same text put in its place the way the view drew every entry before Markdown, one block of
// text with its line breaks kept.
const SHOW_MARKDOWN = openEntryUntilDrawn('一万字', 'article .entry-markdown table');
const SHOW_PLAIN = openEntryUntilDrawn(
  '空白',
  'article',
  `const block = document.createElement('div');
   block.className = 'entry-plain';
   block.textContent = text;
   document.querySelector('article').append(block);`,
);

async function markdownView10k() {
  await inUnlockedWindow('markdown', 0, async (session) => {
    const text = markdownEntry();
    await session.executeAsync(
      `const [text, done] = arguments;
       ${PAGE_INVOKE}
       Promise.all([
         invoke('create_entry', { req: { title: '一万字', content: text } }),
         invoke('create_entry', { req: { title: '空白', content: '' } }),
       ]).then(done);`,
      [text],
    );
    // The list is read again when the diary is unlocked.
    await session.click("//*[text()='锁定']");
    await unlock(session, "//*[@role='option'][contains(., '一万字')]");
    // Each round is short and timed to the millisecond, so this figure takes more of them.
    const ours = [];
    const floor = [];
    for (let round = 0; round < 3 * ROUNDS; round += 1) {
      ours.push(await session.executeAsync(SHOW_MARKDOWN, [text]));
      floor.push(await session.executeAsync(SHOW_PLAIN, [text]));
    }
    line('markdown_view_10k', median(ours), median(floor), 'ms', 1.5);
  });
}

// Twenty photos of a phone camera's proportions, each of its own colours, as JPEG in Base64.
function photoSet() {
  return Array.from({ length: 20 }, (_, index) => {
    const hue = (index * 18) % 360;
    return execFileSync('convert', [
      '-size',
      '1600x1200',
      `gradient:hsl(${hue},60%,70%)-hsl(${(hue + 90) % 360},60%,35%)`,
      '-quality',
      '90',
      'jpg:-',
    ]).toString('base64');
  });
}

// What is taken away before each round: the photos the floor put into the view.
const REMOVE_FLOOR_PHOTOS = `for (const block of document.querySelectorAll('article > .photo-floor')) {
  block.remove();
}`;

const allShown = (images) =>
  `[...document.querySelectorAll('${images}')].every((image) => image.complete && image.naturalWidth > 0)`;

// Ours: the entry of twenty photos until every one is drawn. The floor: the same click on an
// empty entry, then the same twenty addresses put in its place as bare images, until all are
// drawn. The first argument is the photos' ids.
const SHOW_PHOTOS = untilDrawn({
  setup: REMOVE_FLOOR_PHOTOS,
  click: `[...document.querySelectorAll('[role=option]')].find((option) => option.textContent.includes('二十张')).click()`,
  ready: `document.querySelector('article h1')?.textContent.includes('二十张') &&
    document.querySelectorAll('article .entry-markdown img').length === 20 && ${allShown('article .entry-markdown img')}`,
});
const SHOW_BARE_PHOTOS = untilDrawn({
  setup: `${REMOVE_FLOOR_PHOTOS}
    const place = () => {
      const block = document.createElement('div');
      block.className = 'photo-floor';
      for (const id of text) {
        const image = new Image();
        image.src = '/media/' + id;
        image.style.maxWidth = '100%';
        block.append(image);
      }
      document.querySelector('article').append(block);
      return true;
    };
    let placed = false;`,
  click: `[...document.querySelectorAll('[role=option]')].find((option) => option.textContent.includes('空白')).click()`,
  ready: `document.querySelector('article h1')?.textContent.includes('空白') && (placed || (placed = place())) &&
    ${allShown('article .photo-floor img')}`,
});

async function entry20PhotosView() {
  await inUnlockedWindow('photos', 0, async (session) => {
    const ids = await session.executeAsync(
      `const [photos, done] = arguments;
       ${PAGE_INVOKE}
       (async () => {
         const ids = [];
         for (const data of photos) {
           ids.push((await invoke('add_photo', { data })).result.id);
         }
         await invoke('create_entry', { req: { title: '二十张', content: ids.map((id) => '![](media:' + id + ')').join('\\n\\n') } });
         await invoke('create_entry', { req: { title: '空白', content: '' } });
         done(ids);
       })();`,
      [photoSet()],
    );
    await session.click("//*[text()='锁定']");
    await unlock(session, "//*[@role='option'][contains(., '二十张')]");
    const ours = [];
    const floor = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      ours.push(await session.executeAsync(SHOW_PHOTOS, [ids]));
      floor.push(await session.executeAsync(SHOW_BARE_PHOTOS, [ids]));
    }
    line('entry_20_photos_view', median(ours), median(floor), 'ms', 2.0);
  });
}

// A thousand entries of Chinese prose with Markdown over 2024, a hundred of them with a photo.
const BOOK_ENTRIES = 1000;
const BOOK_PHOTOS = 100;
const BOOK_ROUNDS = 3;

function bookEntry(index, photo) {
  const paragraph = '今天早上去公园散步，看到湖边的柳树发了新芽。**春天**真的来了，空气里都是泥土的味道。';
  const parts = [
    `## 第${index + 1}天`,
    paragraph.repeat(2),
    '',
    '- 早饭：牛奶和面包',
    '- 读了*一本小说*的两章',
    '',
    paragraph,
  ];
  if (photo) {
    parts.push('', `![照片](media:${photo})`);
  }
  return parts.join('\n');
}

// Ours: 导出PDF's call from the page until the window answers that the file is in place. The
// floor: the same entries written plainly as one HTML document (the Markdown drawn by the same
// library, the same display copies of the photos, each month from a new page), printed by a web
// view that is never shown to a PDF on the same paper.
async function pdfBook1000() {
  const pdf = join(scratch, 'book.pdf');
  const env = environment('pdf-book');
  await fill(env, 0);
  const { driver, port } = await startDriver(env);
  try {
    const session = await Session.start(port, app, ['--automation']);
    await session.navigate('app://localhost/index.html');
    await unlock(session, "//*[text()='锁定']");
    const photos = Array.from({ length: BOOK_PHOTOS }, (_, index) => {
      const hue = (index * 37) % 360;
      return execFileSync('convert', ['-size', '1600x1200', `gradient:hsl(${hue},60%,70%)-hsl(${(hue + 90) % 360},60%,35%)`,
        '-quality', '90', 'jpg:-']).toString('base64');
    });
    const ids = await session.executeAsync(
      `const [photos, count, done] = arguments;
       ${PAGE_INVOKE}
       (async () => {
         const ids = [];
         for (const data of photos) {
           ids.push((await invoke('add_photo', { data })).result.id);
         }
         done(ids);
       })();`,
      [photos, BOOK_ENTRIES],
    );
    const entries = Array.from({ length: BOOK_ENTRIES }, (_, index) => {
      const day = new Date(Date.UTC(2024, 0, 1) + Math.floor((index * 366) / BOOK_ENTRIES) * 86_400_000);
      return {
        title: `第${index + 1}篇`,
        content: bookEntry(index, index % (BOOK_ENTRIES / BOOK_PHOTOS) === 0 ? ids[index / (BOOK_ENTRIES / BOOK_PHOTOS)] : null),
        tags: '生活, 散步',
        date: day.toISOString().slice(0, 10),
      };
    });
    const displayCopies = await session.executeAsync(
      `const [entries, ids, done] = arguments;
       ${PAGE_INVOKE}
       (async () => {
         for (const req of entries) {
           await invoke('create_entry', { req });
         }
         const copies = [];
         for (const id of ids) {
           const bytes = new Uint8Array(await (await fetch('/media/' + id)).arrayBuffer());
           let text = '';
           for (let at = 0; at < bytes.length; at += 0x8000) {
             text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
           }
           copies.push(btoa(text));
         }
         done(copies);
       })();`,
      [entries, ids],
    );

    const ours = [];
    for (let round = 0; round < BOOK_ROUNDS; round += 1) {
      const [elapsed, made] = await session.executeAsync(
        `const [pdf, done] = arguments;
         ${PAGE_INVOKE}
         const began = performance.now();
         invoke('export_pdf_book', { path: pdf, paper: 'A4', from: '2024-01-01', to: '2024-12-31' })
           .then((answer) => done([performance.now() - began, answer]));`,
        [pdf],
      );
      if (!made.ok || made.result.entries !== BOOK_ENTRIES) {
        throw new Error(`the book was not made: ${JSON.stringify(made)}`);
      }
      ours.push(elapsed);
    }
    await session.end();

    const folder = join(scratch, 'plain-book');
    mkdirSync(folder, { recursive: true });
    displayCopies.forEach((copy, index) => writeFileSync(join(folder, `${ids[index]}.jpg`), Buffer.from(copy, 'base64')));
    const { default: MarkdownIt } = await import('../web/node_modules/markdown-it/dist/markdown-it.mjs');
    const markdown = new MarkdownIt({ html: false });
    const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;');
    let month = '';
    const body = entries
      .map((entry) => {
        const heading = entry.date.slice(0, 7) !== month ? `<h2 class="month">${(month = entry.date.slice(0, 7))}</h2>` : '';
        const content = markdown.render(entry.content.replace(/\(media:([0-9a-f-]+)\)/g, '($1.jpg)'));
        return `${heading}<article><h1>${escape(entry.title)}</h1><p>${entry.date} · 😊 ☀️</p><p>${escape(entry.tags)}</p>${content}</article>`;
      })
      .join('\n');
    const html = join(folder, 'book.html');
    writeFileSync(
      html,
      `<!doctype html><html lang="zh"><head><meta charset="utf-8"><title>book</title><style>
        html { zoom: 0.9375; }
        body { margin: 18mm; font-family: 'Noto Sans CJK SC', 'Noto Color Emoji', sans-serif; font-size: 11pt; line-height: 1.7; }
        .month { break-before: page; }
        img { max-width: 100%; break-inside: avoid; }
      </style></head><body><h1>日记</h1>${body}</body></html>`,
    );
    const floor = [];
    for (let round = 0; round < BOOK_ROUNDS; round += 1) {
      const { stdout } = await run(tool('print_floor'), [html, join(folder, 'plain.pdf'), 'A4'], { env });
      floor.push(Number(stdout.match(/floor_ms=([\d.]+)/)[1]));
    }
    line('pdf_book_1000', median(ours), median(floor), 'ms', 1.5);
  } finally {
    driver.kill();
  }
}

try {
  pageBundle();
  await cliThroughput();
  await startAndMemory();
  await diary10k();
  await dashboard100k();
  await markdownView10k();
  await entry20PhotosView();
  await pdfBook1000();
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
