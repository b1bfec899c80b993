// Steps a person takes, shared by the journeys.
import { Session, byPlaceholder, byText } from './webdriver.mjs';

export const PAGE = 'app://localhost/index.html';

export async function openApp(extraArgs = []) {
  const session = await Session.start(Number(process.env.WEBDRIVER_PORT), process.env.QUILLNEST_APP, [
    '--automation',
    ...extraArgs,
  ]);
  await session.navigate(PAGE);
  return session;
}

export async function keep(session, name) {
  await session.screenshot(`${process.env.SCREENSHOT_DIR}/${name}.png`);
}

export async function createPassword(session, password) {
  await session.find(byText('设置主密码以保护数据'));
  await session.type(byPlaceholder('主密码'), password);
  await session.type(byPlaceholder('确认密码'), password);
  await session.click(byText('创建密码'));
  await session.find(byText('锁定'));
}

// Typing through the driver drops emoji, so emoji are picked from the palettes.
export async function writeEntry(session, { title, content, tags, mood, weather }) {
  await session.click("//button[@aria-label='写日记']");
  await session.type(byPlaceholder('标题 *'), title);
  if (mood) {
    await session.click(`//*[@role='radiogroup'][@aria-label='心情']/*[normalize-space(.)='${mood}']`);
  }
  if (weather) {
    await session.click(`//*[@role='radiogroup'][@aria-label='天气']/*[normalize-space(.)='${weather}']`);
  }
  if (tags) {
    await session.type(byPlaceholder('标签（逗号分隔）'), tags);
  }
  await session.type(byPlaceholder('写下今天的故事...'), content);
}

// Sets the open editor's date field the way the date picker would.
export async function setEntryDate(session, date) {
  await session.execute(
    `const input = document.querySelector('input[type=date]');
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, arguments[0]);
     input.dispatchEvent(new Event('input', { bubbles: true }));`,
    [date],
  );
}

export async function save(session) {
  await session.click(byText('保存'));
  await session.gone("//*[@role='dialog']");
}

export async function goTo(session, label) {
  await session.click(`//nav//*[normalize-space(.)='${label}']`);
}

// Script text that defines `invoke(cmd, args)` in the page, talking to the bridge the way the
// page's own code does, for scripts that call commands directly.
export const PAGE_INVOKE = `
  let nextRequest = 1000000;
  const invoke = (cmd, args) => new Promise((answer) => {
    const id = nextRequest++;
    const listener = (event) => {
      const reply = JSON.parse(event.detail);
      if (reply.id === id) {
        document.removeEventListener('quillnest-reply', listener);
        answer(JSON.parse(reply.envelope));
      }
    };
    document.addEventListener('quillnest-reply', listener);
    document.dispatchEvent(new CustomEvent('quillnest-invoke', { detail: JSON.stringify({ id, cmd, args }) }));
  });`;

// Records what the settings page shows from the moment it is put on screen: the auto-lock field's
// value, the encryption switch's state and the sync section's text, read at every change of the
// page before that change can be drawn. `seenInSettings` stops and answers the readings.
export async function watchSettings(session) {
  await session.execute(`
    window.settingsSeen = [];
    const read = () => {
      const minutes = document.querySelector('main input[type=number]');
      const encryption = document.querySelector('[data-testid=encryption-switch]');
      const sync = document.querySelector('section[aria-labelledby=sync-heading]');
      window.settingsSeen.push({
        minutes: minutes ? minutes.value : null,
        encryption: encryption ? encryption.getAttribute('aria-checked') : null,
        sync: sync ? sync.innerText : null,
      });
    };
    window.settingsWatch = new MutationObserver(read);
    window.settingsWatch.observe(document.body, { childList: true, subtree: true, attributes: true, characterData: true });`);
}

export async function seenInSettings(session) {
  return session.execute('window.settingsWatch.disconnect(); return window.settingsSeen;');
}

// Today on this machine, and the same day in the nearest earlier year that has it (on 29 February,
// four years back), as the diary writes dates.
export function thisDay() {
  const pad = (value) => String(value).padStart(2, '0');
  const now = new Date();
  const today = `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
  const yearsBack = today.endsWith('-02-29') ? 4 : 1;
  return { today, yearsBack, lastYear: `${now.getFullYear() - yearsBack}${today.slice(4)}` };
}
