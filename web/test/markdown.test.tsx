import { render } from 'preact';
import { describe, expect, test } from 'vitest';
import { renderMarkdown } from '../src/markdown/render';
import { plainFirstLine, plainLine } from '../src/markdown/plain';

function html(source: string): string {
  const container = document.createElement('div');
  render(<>{renderMarkdown(source)}</>, container);
  return container.innerHTML;
}

function drawn(source: string): HTMLDivElement {
  const container = document.createElement('div');
  render(<>{renderMarkdown(source)}</>, container);
  return container;
}

const allowedTags = new Set([
  'P', 'BR', 'H2', 'H3', 'H4', 'H5', 'H6', 'STRONG', 'EM', 'DEL', 'UL', 'OL', 'LI', 'SPAN', 'DIV',
  'BLOCKQUOTE', 'CODE', 'PRE', 'HR', 'TABLE', 'THEAD', 'TBODY', 'TR', 'TH', 'TD', 'A',
]);
const allowedAttributes = new Set([
  'href', 'target', 'rel', 'start', 'style', 'class', 'role', 'aria-checked', 'aria-readonly', 'aria-hidden',
  'aria-label',
]);

describe('Markdown in an entry', () => {
  test.each([
    ['# 今天', '<h2>今天</h2>'],
    ['### 晚上', '<h4>晚上</h4>'],
    ['**很累** 但 *开心* ~~不~~', '<p><strong>很累</strong> 但 <em>开心</em> <del>不</del></p>'],
    ['- 早饭\n- 午饭', '<ul><li>早饭</li><li>午饭</li></ul>'],
    ['3. 三\n4. 四', '<ol start="3"><li>三</li><li>四</li></ol>'],
    ['> 书里的一句话', '<blockquote><p>书里的一句话</p></blockquote>'],
    ['用 `ls` 看', '<p>用 <code>ls</code> 看</p>'],
    ['```\nlet a = 1;\n```', '<pre><code>let a = 1;</code></pre>'],
    ['上\n\n---\n\n下', '<p>上</p><hr><p>下</p>'],
    [
      '| 时间 | 事 |\n|:--|--:|\n| 早 | 跑步 |',
      '<table><thead><tr><th style="text-align: left;">时间</th><th style="text-align: right;">事</th></tr></thead>' +
        '<tbody><tr><td style="text-align: left;">早</td><td style="text-align: right;">跑步</td></tr></tbody></table>',
    ],
    [
      '[博客](https://example.com/a)',
      '<p><a href="https://example.com/a" target="_blank" rel="noopener noreferrer">博客</a></p>',
    ],
    [
      '写信 <mailto:me@example.com>',
      '<p>写信 <a href="mailto:me@example.com" target="_blank" rel="noopener noreferrer">mailto:me@example.com</a></p>',
    ],
  ])('%j becomes %s', (source, expected) => {
    expect(html(source)).toBe(expected);
  });

  test('task items are read-only boxes, ticked or not, named for screen readers', () => {
    const boxes = drawn('- [ ] 买菜\n- [x] 洗衣服\n- 普通一项').querySelectorAll('[role="checkbox"]');
    expect(boxes).toHaveLength(2);
    expect(
      [...boxes].map((box) => ['aria-checked', 'aria-readonly', 'aria-label', 'class'].map((name) => box.getAttribute(name))),
    ).toEqual([
      ['false', 'true', '未完成', 'task-box'],
      ['true', 'true', '已完成', 'task-box done'],
    ]);
    expect(drawn('- [x] 洗衣服').textContent).toBe('洗衣服');
  });

  test('entries written as plain text keep every line they had', () => {
    const cases: [string, string][] = [
      ['第一行\n第二行\n第三行', '<p>第一行<br>第二行<br>第三行</p>'],
      ['5*3=15，a_b_c 和 snake_case', '<p>5*3=15，a_b_c 和 snake_case</p>'],
      ['#话题 不是标题', '<p>#话题 不是标题</p>'],
      ['价格-20%，心情>昨天', '<p>价格-20%，心情&gt;昨天</p>'],
      ['readme.md 和 www 不是链接', '<p>readme.md 和 www 不是链接</p>'],
    ];
    for (const [source, expected] of cases) {
      expect(html(source), source).toBe(expected);
    }
  });
});

describe('the spaces and blank lines a person typed', () => {
  const blank = (count: number) => `<div class="blank-lines" aria-hidden="true">${'<br>'.repeat(count)}</div>`;
  test.each([
    ['runs of spaces', '第一行\n第二行  两个空格', '<p class="kept-spaces">第一行<br>第二行  两个空格</p>'],
    ['one space stays as it is', '一个 空格', '<p>一个 空格</p>'],
    ['a tab', '名字\t年龄', '<p class="kept-spaces">名字\t年龄</p>'],
    ['indented lines', '    缩进的一行\n  两个空格\n不缩进', '<p class="kept-spaces">    缩进的一行<br>  两个空格<br>不缩进</p>'],
    ['a poem', '床前明月光，\n    疑是地上霜。', '<p class="kept-spaces">床前明月光，<br>    疑是地上霜。</p>'],
    ['spaces inside marks', '**很  累**', '<p class="kept-spaces"><strong>很  累</strong></p>'],
    ['spaces in code', '`a  b`', '<p class="kept-spaces"><code>a  b</code></p>'],
    ['a list item', '- 苹果  三个\n- 梨', '<ul><li class="kept-spaces">苹果  三个</li><li>梨</li></ul>'],
    ['a task item', '- [x] 洗  衣服', '<ul><li class="task kept-spaces"><span role="checkbox" aria-checked="true" aria-readonly="true" aria-label="已完成" class="task-box done"></span>洗  衣服</li></ul>'],
    ['a quote', '> 慢慢来，  比较快', '<blockquote><p class="kept-spaces">慢慢来，  比较快</p></blockquote>'],
    ['a heading', '# 周  末', '<h2 class="kept-spaces">周  末</h2>'],
    ['a table cell', '| 事 |\n|--|\n| 跑  步 |', '<table><thead><tr><th>事</th></tr></thead><tbody><tr><td class="kept-spaces">跑  步</td></tr></tbody></table>'],
    ['the marks of a list are not indentation', '  - 一项\n    - 里面一项', '<ul><li>一项<ul><li>里面一项</li></ul></li></ul>'],
    ['one blank line parts two paragraphs', '上午\n\n下午', '<p>上午</p><p>下午</p>'],
    ['two blank lines', '上午\n\n\n下午', `<p>上午</p>${blank(1)}<p>下午</p>`],
    ['four blank lines', '上午\n\n\n\n\n下午', `<p>上午</p>${blank(3)}<p>下午</p>`],
    ['blank lines before a list', '上午\n\n\n- 一项', `<p>上午</p>${blank(1)}<ul><li>一项</li></ul>`],
    ['blank lines after a list', '- 一项\n\n\n下午', `<ul><li>一项</li></ul>${blank(1)}<p>下午</p>`],
    ['blank lines before a rule', '上\n\n\n---', `<p>上</p>${blank(1)}<hr>`],
    ['blank lines at the start', '\n\n开头', `${blank(2)}<p>开头</p>`],
    ['lines ended as on other systems', '上午\r\n\r\n\r\n  下午\r  晚上', `<p>上午</p>${blank(1)}<p class="kept-spaces">  下午<br>  晚上</p>`],
    ['a code span across lines', '`一\n  二`\n  三', '<p class="kept-spaces"><code>一   二</code><br>三</p>'],
  ])('%s', (_, source, expected) => {
    expect(html(source)).toBe(expected);
  });
});

describe('hostile Markdown', () => {
  test.each([
    ['<script>alert(1)</script>'],
    ['<img src=x onerror="alert(1)">'],
    ['<svg onload="alert(1)"><circle r="5"/></svg>'],
    ['<a href="javascript:alert(1)">点我</a>'],
    ['[点我](javascript:alert(1))'],
    ['[点我](JAVASCRIPT:alert(1))'],
    ['[点我](  javascript:alert(1) )'],
    ['[点我](data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==)'],
    ['[点我](vbscript:msgbox)'],
    ['[点我](file:///etc/passwd)'],
    ['[相对](/settings)'],
    ['<javascript:alert(1)>'],
    ['<ftp://example.com/file>'],
    ['![图](javascript:alert(1))'],
    ['&lt;script&gt;alert(1)&lt;/script&gt; &#x3C;b&#x3E;'],
    ['[x](https://example.com "t" onclick="alert(1)")'],
    ['<div style="position:fixed">盖住</div>'],
  ])('%s makes no element or link outside the allowed set', (source) => {
    const container = drawn(source);
    for (const element of container.querySelectorAll('*')) {
      expect(allowedTags.has(element.tagName), element.tagName).toBe(true);
      for (const attribute of element.getAttributeNames()) {
        expect(allowedAttributes.has(attribute), attribute).toBe(true);
      }
    }
    for (const link of container.querySelectorAll('a')) {
      expect(['http:', 'https:', 'mailto:']).toContain(new URL(link.getAttribute('href') ?? '').protocol);
    }
  });

  test('raw HTML is shown as the text typed', () => {
    expect(drawn('<b onclick="x()">粗</b>').textContent).toBe('<b onclick="x()">粗</b>');
  });

  test('very deep nesting and a 10 MB entry are shown without running away', () => {
    // Deeper than the parser follows, a text is handed back to be shown as typed, never cut.
    expect(renderMarkdown(`${'> '.repeat(5000)}深处`)).toBeNull();
    expect(renderMarkdown(`${'- '.repeat(5000)}列表`)).toBeNull();
    expect(drawn(`${'*'.repeat(5000)}星${'*'.repeat(5000)}`).textContent).toContain('星');
    const day = '## 一天\n\n今天去公园散步，**天气**很好。\n- 一项\n\n';
    expect(renderMarkdown(day.repeat(5_000).slice(0, 200_000))?.length).toBeGreaterThan(1000);
    // A 10 MB entry is handed back whole, to be shown as typed at once.
    expect(renderMarkdown(day.repeat(250_000).slice(0, 10_000_000))).toBeNull();
  }, 60_000);
});

describe('plain text of an entry', () => {
  test.each([
    ['# 标题', '标题'],
    ['> - [x] **完成**了', '完成了'],
    ['1. [链接](https://example.com) 和 ![照片](media:abc)', '链接 和 照片'],
    ['`code` ~~删~~ _斜_ *也斜*', 'code 删 斜 也斜'],
    ['| 时间 | 事 |', '时间 事'],
    ['5*3=15，snake_case_name', '5*3=15，snake_case_name'],
    ['\\*不是强调\\*', '*不是强调*'],
    ['    缩进的诗  两个空格  ', '    缩进的诗  两个空格'],
    ['- 清单里  两个空格', '清单里  两个空格'],
  ])('%j reads %j', (line, expected) => {
    expect(plainLine(line)).toBe(expected);
  });

  test('the first line skips fences, rules and table rules', () => {
    expect(plainFirstLine('```\n\n---\n|--|--|\n## 真正的第一行\n第二行')).toBe('真正的第一行');
    expect(plainFirstLine('')).toBe('');
  });

  test('a first line of megabytes is cut to what a card can show before any pattern runs', () => {
    // Unclosed marks make the patterns quadratic: 80 KB of "**a " took ten seconds uncut.
    for (const line of ['*'.repeat(5_000_000), '|-'.repeat(2_500_000) + 'x', '**a '.repeat(1_250_000), '_a '.repeat(1_500_000)]) {
      expect(plainFirstLine(`${line}\n第二行`).length).toBeLessThanOrEqual(400);
    }
  });
});
