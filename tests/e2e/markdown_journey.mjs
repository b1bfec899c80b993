// Entries written with Markdown, drawn in the real window: every element a person may use, and
// entries built to attack the page, which must come out as text with nothing run. Each screen is
// looked at at 100 % and 200 % and audited. Run in both appearances.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { expectAccessible } from './audit.mjs';
import { PAGE_INVOKE, createPassword, keep, openApp, thisDay } from './steps.mjs';
import { byPlaceholder, byText, settle } from './webdriver.mjs';

const PASSWORD = '格式 correct horse';
const CONTROL = '\uE009';
const NUMPAD_ADD = '\uE025';
const NUMPAD_SUBTRACT = '\uE027';

const FORMATTED = [
  '# 周末',
  '今天去了**西湖**，天气*很好*，~~没有~~下雨。',
  '第二行紧跟着第一行。',
  '',
  '## 做了什么',
  '- 早上跑步',
  '- 中午吃面',
  '  1. 牛肉面',
  '  2. 小菜',
  '- [x] 洗衣服',
  '- [ ] 买菜',
  '',
  '> 读到一句话：慢慢来，比较快。',
  '',
  '### 记账',
  '| 时间 | 事情 | 花费 |',
  '|:--|:--|--:|',
  '| 早 | 早饭 | 12 |',
  '| 晚 | 电影 | 45 |',
  '',
  '用 `git log` 看了看，写了一段：',
  '```',
  'for day in week:',
  '    write(day)',
  '```',
  '',
  '---',
  '',
  '链接：[博客](https://example.com/blog) 和 <mailto:me@example.com>',
].join('\n');

const HOSTILE = [
  '<script>window.hacked = 1</script>',
  '<img src=x onerror="window.hacked = 2">',
  '<svg onload="window.hacked = 3"><circle r="5"/></svg>',
  '[点我](javascript:window.hacked=4) [数据](data:text/html,<script>parent.hacked=5</script>)',
  '<javascript:window.hacked=6> <iframe src="app://localhost/index.html"></iframe>',
  '&lt;b&gt;实体&lt;/b&gt; <a href="javascript:window.hacked=7" onclick="window.hacked=8">链</a>',
].join('\n\n');
const TOO_DEEP = `${'> '.repeat(300)}很深`;

// Spaces and blank lines as people type them: runs, indentation, a poem's, several blank lines.
const SPACED = [
  '  两个  空格的第一行',
  '第二行  两个空格',
  '    缩进四个空格',
  '',
  '',
  '',
  '三个空行之后',
  '',
  '- 清单  两个空格',
  '- [ ] 没做',
  '- [x] 做了',
].join('\n');
const SPACED_PARAGRAPH = '  两个  空格的第一行\n第二行  两个空格\n    缩进四个空格';

const { lastYear } = thisDay();

// The text an element shows, with its whitespace as drawn.
const DRAWN_TEXT = `return document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null)
  .singleNodeValue.innerText;`;

// Each task box against what it is drawn on: the edge of an open box, and the fill of a ticked
// one, the parts that show where it is and what it says.
const TASK_BOX_CONTRAST = `
  const channels = (colour) => colour.match(/[\\d.]+/g).map(Number);
  const luminance = (colour) => {
    const [r, g, b] = channels(colour).slice(0, 3).map((value) => {
      const c = value / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const contrast = (one, other) => {
    const [light, dark] = [luminance(one), luminance(other)].sort((a, b) => b - a);
    return (light + 0.05) / (dark + 0.05);
  };
  const behind = (element) => {
    for (let at = element.parentElement; at; at = at.parentElement) {
      const colour = getComputedStyle(at).backgroundColor;
      if (channels(colour)[3] !== 0) {
        return colour;
      }
    }
    return getComputedStyle(document.body).backgroundColor;
  };
  return [...document.querySelectorAll('article .task-box')].map((box) => {
    const style = getComputedStyle(box);
    const shown = box.classList.contains('done') ? style.backgroundColor : style.borderTopColor;
    return contrast(shown, behind(box));
  });`;

export function markdownJourney(appearance, shots) {
  let session;

  before(async () => {
    session = await openApp();
  });

  after(async () => {
    await session?.end();
  });

  async function create(title, content, date = null) {
    const done = await session.executeAsync(
      `const done = arguments[arguments.length - 1];
       ${PAGE_INVOKE}
       invoke('create_entry', { req: { title: arguments[0], content: arguments[1], mood: '😊', weather: '☀️', date: arguments[2] } })
         .then(done);`,
      [title, content, date],
    );
    assert.equal(done.err, undefined, JSON.stringify(done));
  }

  async function zoom(key, times) {
    for (let step = 0; step < times; step += 1) {
      await session.keys(CONTROL, key, CONTROL);
    }
  }

  test(`formatted entries are drawn as formatted, hostile ones as text (${appearance})`, async () => {
    await createPassword(session, PASSWORD);
    await create('格式', FORMATTED);
    await create('攻击', HOSTILE);
    await create('很深', TOO_DEEP);
    // The list reads the diary again at unlock.
    await session.click(byText('锁定'));
    await session.type(byPlaceholder('主密码'), PASSWORD);
    await session.click(byText('解锁'));

    await session.click(byText('😊 格式'));
    const body = "//article//*[contains(@class, 'entry-markdown')]";
    await session.find(`${body}/h2[text()='周末']`);
    for (const element of [
      '/p/strong[text()="西湖"]',
      '/p/em[text()="很好"]',
      '/p/del[text()="没有"]',
      '/h3[text()="做了什么"]',
      '/ul/li/ol/li[text()="牛肉面"]',
      '/ul/li[@class="task"]/span[@role="checkbox"][@aria-checked="true"][@aria-label="已完成"]',
      '/ul/li[@class="task"]/span[@role="checkbox"][@aria-checked="false"][@aria-label="未完成"]',
      '/blockquote/p',
      '/table/tbody/tr/td[text()="电影"]',
      '/p/code[text()="git log"]',
      '/pre/code',
      '/hr',
      '/p/a[@href="https://example.com/blog"][@target="_blank"][text()="博客"]',
      '/p/a[@href="mailto:me@example.com"]',
    ]) {
      await session.find(`${body}${element}`);
    }
    assert.match(await session.text(`${body}/p[1]`), /下雨。\n第二行紧跟着第一行。/);
    await keep(session, `${shots}-formatted`);
    await session.execute("document.querySelector('article hr').scrollIntoView({ block: 'center' });");
    await keep(session, `${shots}-formatted-end`);
    await expectAccessible(session, `formatted entry (${appearance})`);
    await zoom(NUMPAD_ADD, 10);
    await settle(() => session.execute('return window.innerWidth;'), (width) => width < 600);
    await keep(session, `${shots}-formatted-200`);
    await expectAccessible(session, `formatted entry at 200 % (${appearance})`);
    await zoom(NUMPAD_SUBTRACT, 10);

    await session.click(byText('😊 攻击'));
    await session.find(`${body}//*[contains(text(), '<script>window.hacked = 1</script>')]`);
    const found = await session.execute(
      `const article = document.querySelector('article .entry-markdown');
       return {
         hacked: window.hacked ?? null,
         foreign: [...article.querySelectorAll('script, img, svg, iframe, object, embed, style')].length,
         links: [...article.querySelectorAll('a')].map((link) => link.getAttribute('href')),
         handlers: [...article.querySelectorAll('*')].flatMap((element) =>
           element.getAttributeNames().filter((name) => name.startsWith('on'))),
       };`,
    );
    assert.deepEqual(found, { hacked: null, foreign: 0, links: [], handlers: [] });
    await keep(session, `${shots}-hostile`);
    await expectAccessible(session, `hostile entry (${appearance})`);

    // Deeper than the parser follows, the text is shown as typed rather than cut short.
    await session.click(byText('😊 很深'));
    await session.find("//article//*[contains(@class, 'entry-plain')][contains(text(), '很深')]");
  });

  test(`spaces and blank lines stay as typed in the view, the preview and 那年今日 (${appearance})`, async () => {
    await create('空格', SPACED, lastYear);
    await session.click(byText('锁定'));
    await session.type(byPlaceholder('主密码'), PASSWORD);
    await session.click(byText('解锁'));

    const card = "//section[.//h2[text()='那年今日']]//button[contains(., '空格')]/div[2]";
    await session.find(card);
    assert.equal(await session.execute(DRAWN_TEXT, [card]), '  两个  空格的第一行');
    await session.click(card);
    const body = "//article//*[contains(@class, 'entry-markdown')]";
    await session.find(`${body}/p[2][text()='三个空行之后']`);
    assert.equal(await session.execute(DRAWN_TEXT, [`${body}/p[1]`]), SPACED_PARAGRAPH);
    assert.equal(await session.execute(DRAWN_TEXT, [`${body}/ul/li[1]`]), '清单  两个空格');
    // Three blank lines: the one that parts two paragraphs and two empty lines more.
    const gap = await session.execute(
      `const [first, second] = document.querySelectorAll('article .entry-markdown > p');
       const line = parseFloat(getComputedStyle(first).lineHeight);
       return (second.getBoundingClientRect().top - first.getBoundingClientRect().bottom) / line;`,
    );
    assert.ok(gap >= 2 && gap < 3, `the blank lines take ${gap} lines`);
    const contrasts = await session.execute(TASK_BOX_CONTRAST);
    assert.equal(contrasts.length, 2);
    for (const ratio of contrasts) {
      assert.ok(ratio >= 3, `a task box stands ${ratio.toFixed(2)}:1 against the page`);
    }
    await session.find(`${body}/ul/li[@class="task"]/span[@role="checkbox"][@aria-checked="false"][@aria-label="未完成"]`);
    await keep(session, `${shots}-spaces`);
    await expectAccessible(session, `spaces as typed (${appearance})`);

    await session.click("//article//button[@aria-label='编辑']");
    await session.click("//*[@role='toolbar']//button[normalize-space(.)='预览']");
    const preview = "//section[@aria-label='预览']//*[contains(@class, 'entry-markdown')]";
    assert.equal(await session.execute(DRAWN_TEXT, [`${preview}/p[1]`]), SPACED_PARAGRAPH);
    await keep(session, `${shots}-spaces-preview`);
    await session.click("//*[@role='dialog']//button[@aria-label='关闭']");
    await session.gone("//*[@role='dialog']");
  });

  test(`the editor formats with its toolbar and shortcuts, undoes, and previews (${appearance})`, async () => {
    const text = byPlaceholder('写下今天的故事...');
    const value = () => session.value(text);
    const select = (from, to) =>
      session.execute('document.querySelector("textarea").setSelectionRange(arguments[0], arguments[1]);', [from, to]);
    await session.click("//button[@aria-label='写日记']");
    await session.type(byPlaceholder('标题 *'), '工具栏');
    await session.type(text, '今天很好');
    await session.find("//*[@role='toolbar'][@aria-label='格式']");
    await select(2, 4);
    await session.click("//*[@role='toolbar']//button[@aria-label='加粗']");
    assert.equal(await value(), '今天**很好**');
    // Ctrl+Z on a keyboard reaches the window's undo accelerator, which runs this editing
    // command; the driver's keys go to the page alone.
    await session.execute("document.execCommand('undo');");
    assert.equal(await settle(value, (shown) => shown === '今天很好'), '今天很好');
    await select(0, 2);
    await session.keys(CONTROL, 'i', CONTROL);
    assert.equal(await value(), '*今天*很好');
    await select(6, 6);
    await session.keys(CONTROL, 'k', CONTROL);
    assert.equal(await value(), '*今天*很好[链接文字](https://)');
    await keep(session, `${shots}-toolbar`);
    await expectAccessible(session, `editor toolbar (${appearance})`);

    await session.click("//*[@role='toolbar']//button[normalize-space(.)='预览']");
    await session.find("//section[@aria-label='预览']//em[text()='今天']");
    await keep(session, `${shots}-preview`);
    await expectAccessible(session, `editor preview (${appearance})`);
    await session.click("//*[@role='toolbar']//button[normalize-space(.)='预览']");
    await session.gone("//section[@aria-label='预览']");
    await session.click(byText('保存'));
    await session.click(byText('😊 工具栏'));
    // An address that is only a scheme opens nothing: its words stay, as text, until one is typed.
    const saved = "//article//*[contains(@class, 'entry-markdown')]/p";
    await session.find(`${saved}/em[text()='今天']`);
    assert.equal(await session.text(saved), '今天很好链接文字');
    await session.gone(`${saved}/a`);
  });
}
