import { renderToString } from 'preact-render-to-string';
import { AppRoot } from './components/AppRoot';

// What the window shows before any script has run, written into index.html when the page is built.
export const firstScreen = (): string => renderToString(<AppRoot />);
