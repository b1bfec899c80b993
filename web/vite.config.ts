import { defineConfig } from 'vitest/config';
import { firstScreenMarkup } from './first_screen_plugin';

export default defineConfig({
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  plugins: [firstScreenMarkup()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // One script and one stylesheet: the page is small and served from memory.
    modulePreload: false,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    // Chunks loaded after start-up carry "lazy-" so that the start-up bundle can be told apart.
    rollupOptions: { output: { chunkFileNames: 'assets/lazy-[name]-[hash].js' } },
  },
  test: {
    environment: 'happy-dom',
    include: ['test/**/*.test.{ts,tsx}'],
  },
});
