import { bookRequestOf } from './book_request';
import { showBook } from './book_page';
import { invokeCommand } from '../commands';

// The off-screen view's start: the request in the address, or a failure the window reports.
export function startBook(root: HTMLElement): Promise<void> {
  const request = bookRequestOf(location.hash);
  if (!request) {
    return invokeCommand('book_failed', { reason: '无法识别要导出的范围' }).then(() => undefined);
  }
  return showBook(root, request);
}
