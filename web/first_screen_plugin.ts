import { fileURLToPath } from 'node:url';
import { createServer, type Plugin } from 'vite';

const ROOT_ELEMENT = '<div id="root"></div>';
const START_SCRIPT = /<script type="module" crossorigin src="([^"]+)"><\/script>\s*/g;

// The lock screen as Preact draws it, rendered once when the page is built.
async function firstScreen(): Promise<string> {
  // The page's own Vite configuration, so the components compile as they do for the window.
  const server = await createServer({
    root: fileURLToPath(new URL('.', import.meta.url)),
    logLevel: 'silent',
    appType: 'custom',
    server: { middlewareMode: true, hmr: false, ws: false },
  });
  try {
    const module = (await server.ssrLoadModule('/src/first_screen.tsx')) as {
      firstScreen: () => string;
    };
    return module.firstScreen();
  } finally {
    await server.close();
  }
}

// Puts the lock screen into index.html as markup and takes the start-up script's tag out, naming
// the script on the root element instead: the window draws the lock screen as soon as the
// document and its stylesheet are in, and index.html's own script loads the start-up script once
// that frame is on the screen, which then takes the markup over.
export function firstScreenMarkup(): Plugin {
  return {
    name: 'first-screen-markup',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      async handler(html) {
        const tags = [...html.matchAll(START_SCRIPT)];
        if (tags.length !== 1 || !html.includes(ROOT_ELEMENT)) {
          throw new Error('index.html must hold one start-up script and an empty root element');
        }
        const root = `<div id="root" data-start-script="${tags[0][1]}">${await firstScreen()}</div>`;
        return html.replace(START_SCRIPT, '').replace(ROOT_ELEMENT, () => root);
      },
    },
  };
}
