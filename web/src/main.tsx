import { hydrate, render } from 'preact';
import { AppRoot } from './components/AppRoot';
import { appStore } from './store';
import './styles.css';

const root = document.getElementById('root') as HTMLElement;
if (location.hash.startsWith('#book')) {
  // The window's off-screen view for a PDF book: no window, only the book's pages.
  void import('./book/book_main').then((book) => book.startBook(root));
} else {
  // The daily reminder's notification opens the diary at a new entry, once it is unlocked: as
  // the window's start, or told to the window already open.
  if (location.hash === '#new-entry') {
    history.replaceState(null, '', location.pathname);
    appStore.requestDiary('new-entry');
  }
  window.addEventListener('quillnest-new-entry', () => appStore.requestDiary('new-entry'));
  // A built page arrives with the lock screen drawn from markup; Preact takes that markup over.
  (root.firstElementChild === null ? render : hydrate)(<AppRoot />, root);
}
