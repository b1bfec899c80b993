import { hydrate, render } from 'preact';
import { AppRoot } from './components/AppRoot';
import './styles.css';

const root = document.getElementById('root') as HTMLElement;
if (location.hash.startsWith('#book')) {
  // The window's off-screen view for a PDF book: no window, only the book's pages.
  void import('./book/book_main').then((book) => book.startBook(root));
} else {
  // A built page arrives with the lock screen drawn from markup; Preact takes that markup over.
  (root.firstElementChild === null ? render : hydrate)(<AppRoot />, root);
}
