// Every photo in the container drawn, or given up on, so that paper never shows a half-loaded
// one.
export function photosSettled(container: HTMLElement): Promise<unknown> {
  const pending = [...container.querySelectorAll('img')].filter((image) => !image.complete);
  return Promise.all(
    pending.map(
      (image) =>
        new Promise((settled) => {
          image.addEventListener('load', settled, { once: true });
          image.addEventListener('error', settled, { once: true });
        }),
    ),
  );
}
