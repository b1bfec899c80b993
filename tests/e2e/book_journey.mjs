// A book of a small diary made through 导出PDF: the dialog's range, tag and paper, the window's
// save dialog stood in for by --export-pdf, and the PDF read back with poppler's tools. Light and
// dark windows must give the same pages. The dark run leaves the dialog's range as it opens and
// gives the days with the window's --from and --to instead.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { expectAccessible } from './audit.mjs';
import { PAGE_INVOKE, createPassword, goTo, keep, openApp } from './steps.mjs';

const PASSWORD = '书 correct horse';
const GONE = '0f8fad5b-d9cb-469f-a165-70867728950e';

function picture(width, height, from, to) {
  return execFileSync('convert', ['-size', `${width}x${height}`, `gradient:${from}-${to}`, 'jpg:-']).toString('base64');
}

// pdftotext's words, with the look-alike radicals some faces map back to folded into the
// characters they stand for, and without the spaces and line breaks it guesses from the glyphs'
// places (the text layer holds no spaces of its own).
const text = (pdf, ...args) =>
  execFileSync('pdftotext', [...args, pdf, '-']).toString().normalize('NFKC').replace(/\s+/g, '');

// A book long enough to be stopped while it is laid out: cancelled, it leaves no file, no folder
// of its own and the book made before as it was.
async function cancelledMidBook(session, home) {
  const before = readFileSync(`${home}/书/日记.pdf`);
  await session.executeAsync(
    `const done = arguments[arguments.length - 1];
    ${PAGE_INVOKE}
    (async () => {
      for (let day = 0; day < 300; day += 1) {
        const date = new Date(Date.UTC(2024, 0, 1 + day)).toISOString().slice(0, 10);
        await invoke('create_entry', { req: { title: '长' + day, content: '一段很长的文字。'.repeat(150), tags: '旅行', date } });
      }
      done();
    })();`,
  );
  await session.click("//*[@data-testid='pdf-book']//button[text()='再导出']");
  await session.find("//*[@role='progressbar'][@aria-valuenow]", 30000);
  await session.click("//*[@data-testid='pdf-book']//button[text()='取消']");
  await session.gone("//*[@role='progressbar']", 10000);
  await session.find("//*[@data-testid='pdf-book']//button[text()='导出']");
  assert.deepEqual(readdirSync(`${home}/书`), ['日记.pdf']);
  assert.ok(readFileSync(`${home}/书/日记.pdf`).equals(before), 'the earlier book changed');
}

// A disk that fills while the book is written: the dialog says why, no half file or folder is
// left, and the book made before is untouched. The folder is covered by a tmpfs too small for
// the book, which needs root; elsewhere the case is skipped and says so.
async function refusedOnFullDisk(session, home, t) {
  const folder = `${home}/书`;
  const before = readFileSync(`${folder}/日记.pdf`);
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=96k,mode=0700', 'tmpfs', folder], { stdio: 'ignore' });
  } catch {
    t.skip('a small tmpfs cannot be mounted here (needs root)');
    return;
  }
  try {
    await session.click("//*[@data-testid='pdf-book']//button[text()='导出']");
    const refused = await session.find("//*[@data-testid='pdf-book']//p[starts-with(normalize-space(.), '导出失败')]", 120000);
    assert.ok(refused);
    assert.match(await session.text("//*[@data-testid='pdf-book']//p[starts-with(normalize-space(.), '导出失败')]"), /导出失败: .+/);
    assert.deepEqual(readdirSync(folder), []);
  } finally {
    execFileSync('umount', [folder]);
  }
  assert.deepEqual(readdirSync(folder), ['日记.pdf']);
  assert.ok(readFileSync(`${folder}/日记.pdf`).equals(before), 'the earlier book changed');
}

export function bookJourney(appearance, shots) {
  const home = process.env.QUILLNEST_HOME;
  const pdf = `${home}/书/日记.pdf`;
  let session;

  before(async () => {
    execFileSync('mkdir', ['-p', `${home}/书`]);
    const days = appearance === 'dark' ? ['--from=2024-01-01', '--to=2024-12-31'] : [];
    session = await openApp([`--export-pdf=${pdf}`, ...days]);
  });

  after(async () => {
    await session?.end();
  });

  test(`a year becomes a PDF book with contents, page numbers, photos and embedded fonts (${appearance})`, async () => {
    await createPassword(session, PASSWORD);
    await session.executeAsync(
      `const done = arguments[arguments.length - 1];
      const [lake, gone] = [arguments[0], arguments[1]];
      ${PAGE_INVOKE}
      (async () => {
        const photo = (await invoke('add_photo', { data: lake })).result.id;
        const entries = [
          { title: '春天的第一篇', content: '  两个空格开头。\\n\\n**加粗**和*斜体*，还有 🌧️ 下雨。\\n\\n- 一\\n- 二', mood: '😊', weather: '🌧️', tags: '旅行, 周末', date: '2024-03-01' },
          { title: '湖边', content: '![湖](media:' + photo + ')\\n\\n湖很蓝。\\n\\n![不在了](media:' + gone + ')', mood: '🤩', weather: '☀️', tags: '旅行', date: '2024-03-15' },
          { title: '夏天', content: '很长的一天。'.repeat(400), mood: '😐', weather: '⛅', tags: '工作', date: '2024-07-02' },
          { title: '去年的', content: '不在书里。', mood: '😊', weather: '☀️', tags: '旅行', date: '2023-12-31' },
        ];
        for (const req of entries) {
          await invoke('create_entry', { req });
        }
        done();
      })();`,
      [picture(1200, 800, '#7fb8e8', '#2f5f8f'), GONE],
    );
    await goTo(session, '设置');
    await session.click("//*[@data-testid='export-pdf']");
    await session.find("//*[@role='dialog'][@data-testid='pdf-book']");
    await session.execute(
      `const pick = (id, value) => { const select = document.querySelector('[data-testid=' + id + ']');
        Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, value);
        select.dispatchEvent(new Event('change', { bubbles: true })); };
      pick('pdf-paper', 'A5');
      if (arguments[0]) { pick('pdf-range', 'custom'); }`,
      [appearance === 'light'],
    );
    if (appearance === 'light') {
      await session.find("//*[@data-testid='pdf-from']");
    }
    await session.execute(
      `const set = (id, value) => { const input = document.querySelector('[data-testid=' + id + ']');
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
        input.dispatchEvent(new Event('input', { bubbles: true })); };
      if (arguments[0]) { set('pdf-from', '2024-01-01'); set('pdf-to', '2024-12-31'); }
      set('pdf-tag', '旅行');`,
      [appearance === 'light'],
    );
    await expectAccessible(session, `导出PDF (${appearance})`);
    await keep(session, `${shots}-dialog`);
    await session.click("//*[@data-testid='pdf-book']//button[text()='导出']");
    const made = await session.find("//*[@data-testid='pdf-status'][starts-with(normalize-space(.), '已导出')]", 30000);
    const [, entryCount, pageCount] = (await session.text("//*[@data-testid='pdf-status']")).match(/已导出 (\d+) 篇日记，共 (\d+) 页/);
    assert.ok(made);
    assert.equal(Number(entryCount), 2);
    await expectAccessible(session, `导出PDF done (${appearance})`);
    await keep(session, `${shots}-made`);

    // Only the owner reads a file that holds the diary in plain text.
    assert.equal(execFileSync('stat', ['-c', '%a', pdf]).toString().trim(), '600');
    assert.deepEqual(readdirSync(`${home}/书`), ['日记.pdf']);
    const info = execFileSync('pdfinfo', [pdf]).toString();
    // One sheet for each page the book laid out: none spilled over.
    assert.match(info, new RegExp(`Pages:\\s+${pageCount}\n`));
    assert.match(info, /Page size:\s+420 x 595 pts \(A5\)/);
    assert.match(info, /Title:\s+日记 2024年1月1日—2024年12月31日（旅行）/);
    // Every font is embedded, so the book prints anywhere.
    const fonts = execFileSync('pdffonts', [pdf]).toString().split('\n').slice(2).filter(Boolean);
    assert.ok(fonts.length > 0 && fonts.every((line) => /\syes\s/.test(line.slice(50))), fonts.join('\n'));
    // The one photo that is there; the missing one is its grey place, not an image.
    const images = execFileSync('pdfimages', ['-list', pdf]).toString().split('\n').slice(2).filter(Boolean);
    assert.equal(images.length, 1, images.join('\n'));

    const pages = Array.from({ length: Number(pageCount) }, (_, index) =>
      text(pdf, '-f', String(index + 1), '-l', String(index + 1)),
    );
    assert.match(pages[0], /^日记2024年1月1日—2024年12月31日共2篇标签:旅行$/);
    // The month on page 3, then the contents page's own number.
    assert.match(pages[1], /^目录2024年3月32$/);
    assert.match(pages[2], /^2024年3月春天的第一篇2024年3月1日星期五·😊🌧旅行周末两个空格开头。加粗和斜体,还有🌧下雨。/);
    assert.ok(!pages.join('').includes('**'), 'Markdown marks left on the page');
    assert.match(pages.join(''), /湖边2024年3月15日星期五·🤩☀旅行湖很蓝。图片不可用/);
    assert.ok(!pages.join('').includes('去年的') && !pages.join('').includes('夏天'));
    // Page numbers in the footers, the title page without one.
    for (const [index, page] of pages.entries()) {
      if (index > 0) {
        assert.match(page, new RegExp(`${index + 1}$`));
      }
    }

    if (appearance === 'light') {
      await cancelledMidBook(session, home);
    }

    execFileSync('pdftoppm', ['-r', '60', '-png', '-f', '3', '-l', '3', pdf, `${process.env.SCREENSHOT_DIR}/${shots}-page`]);
    // The same pages whatever the window's appearance.
    const rendered = readdirSync(process.env.SCREENSHOT_DIR).find((name) => name.startsWith(`${shots}-page`));
    const digest = createHash('sha256').update(readFileSync(`${process.env.SCREENSHOT_DIR}/${rendered}`)).digest('hex');
    const other = `${process.env.SCREENSHOT_DIR}/book-page-${appearance === 'dark' ? 'light' : 'dark'}.sha256`;
    if (existsSync(other)) {
      assert.equal(digest, readFileSync(other, 'utf8'));
    }
    writeFileSync(`${process.env.SCREENSHOT_DIR}/book-page-${appearance}.sha256`, digest);
  });

  if (appearance === 'light') {
    test('a full disk leaves no half book and says why', async (t) => {
      await refusedOnFullDisk(session, home, t);
    });
  }
}
