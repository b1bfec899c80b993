// A small W3C WebDriver client for WebKitWebDriver, enough for the app's journeys.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  static async start(port, binary, args) {
    const base = `http://127.0.0.1:${port}`;
    const reply = await request(`${base}/session`, 'POST', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } },
      },
    });
    return new Session(base, reply.sessionId);
  }

  command(method, path, body) {
    return request(`${this.base}/session/${this.id}${path}`, method, body);
  }

  end() {
    return this.command('DELETE', '');
  }

  navigate(url) {
    return this.command('POST', '/url', { url });
  }

  execute(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  executeAsync(script, args = []) {
    return this.command('POST', '/execute/async', { script, args });
  }

  // Waits for an element to match, for up to `timeout` milliseconds.
  async find(xpath, timeout = 5000) {
    const deadline = Date.now() + timeout;
    for (;;) {
      try {
        const found = await this.command('POST', '/element', { using: 'xpath', value: xpath });
        return found[ELEMENT];
      } catch (error) {
        if (Date.now() > deadline) {
          throw new Error(`no element matches ${xpath}: ${error.message}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
  }

  async gone(xpath, timeout = 5000) {
    const deadline = Date.now() + timeout;
    while (Date.now() < deadline) {
      // A page that is changing under the query can make it fail; that is asked again.
      const found = await this.command('POST', '/elements', { using: 'xpath', value: xpath }).catch(
        () => [undefined],
      );
      if (found.length === 0) {
        return;
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    throw new Error(`still there: ${xpath}`);
  }

  // Clicks the element after scrolling it into the middle of its scrolling box, which the
  // driver does not do for boxes nested inside the page. A page still putting in parts that read
  // their state (the settings' sections) can move the element between the scroll and the click,
  // which the driver refuses as not interactable: that is scrolled and tried again, for a while.
  async click(xpath) {
    const deadline = Date.now() + 2000;
    for (;;) {
      try {
        const element = await this.find(xpath);
        await this.execute("arguments[0].scrollIntoView({ block: 'center' });", [
          { [ELEMENT]: element },
        ]);
        await this.command('POST', `/element/${element}/click`, {});
        return;
      } catch (error) {
        const moving = /not interactable|click intercepted/.test(error.message);
        if (!moving || Date.now() > deadline) {
          throw new Error(`clicking ${xpath}: ${error.message}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
  }

  async type(xpath, text) {
    await this.command('POST', `/element/${await this.find(xpath)}/value`, { text });
  }

  // Erases a field's text with key presses, so that the page hears each change.
  async erase(xpath) {
    const element = await this.find(xpath);
    const length = await this.execute('return arguments[0].value.length;', [{ [ELEMENT]: element }]);
    await this.command('POST', `/element/${element}/value`, {
      text: `\uE010${'\uE003'.repeat(length)}`,
    });
  }

  // Holds keys down together and lets them go in the reverse order, the way a shortcut is
  // pressed: keys('\uE009', '=') is Ctrl+=. They go to whatever has the focus.
  async keys(...values) {
    const down = values.map((value) => ({ type: 'keyDown', value }));
    const up = [...values].reverse().map((value) => ({ type: 'keyUp', value }));
    await this.command('POST', '/actions', {
      actions: [{ type: 'key', id: 'keyboard', actions: [...down, ...up] }],
    });
  }

  async clear(xpath) {
    await this.command('POST', `/element/${await this.find(xpath)}/clear`, {});
  }

  // An element as a script argument.
  async element(xpath) {
    return { [ELEMENT]: await this.find(xpath) };
  }

  async value(xpath) {
    return this.execute('return arguments[0].value;', [{ [ELEMENT]: await this.find(xpath) }]);
  }

  async text(xpath) {
    return this.command('GET', `/element/${await this.find(xpath)}/text`);
  }

  // A picture of the screen, after two frames so that it shows the latest state. Taken from
  // the X server: WebKitWebDriver's own screenshot stalls once the page has changed views.
  async screenshot(path) {
    await this.executeAsync(
      'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));',
    );
    await run('import', ['-window', 'root', '-crop', '960x680+160+110', '+repage', path]);
  }
}

async function request(url, method, body) {
  const response = await fetch(url, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const reply = await response.json();
  if (!response.ok) {
    throw new Error(`${method} ${url}: ${reply.value?.error}: ${reply.value?.message}`);
  }
  return reply.value;
}

// Reads `read()` until `accept` takes its value or `timeout` milliseconds pass, and answers the
// last value read, for the caller to check: what the page shows may follow a key a moment later.
export async function settle(read, accept, timeout = 3000) {
  const deadline = Date.now() + timeout;
  let value = await read();
  while (!accept(value) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    value = await read();
  }
  return value;
}

// The innermost element whose whole text is `text`, and an input by its placeholder.
export const byText = (text) =>
  `//*[normalize-space(.)='${text}' and not(*[normalize-space(.)='${text}'])]`;
export const byPlaceholder = (text) => `//*[@placeholder='${text}']`;
