// Builds the front end into the exact set of files the shell embeds: index.html, the first script
// (app.js) with the chunks of the screens loaded later (chunks/, exactly those chunks.txt lists),
// one style sheet (app.css), the pdf.js worker and pdf.js's packed CMaps and standard fonts.
// Nothing else may appear in the output: the shell serves every file it finds there and the asset
// table is fixed at build time.
import { cpSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig, transformWithEsbuild } from 'vite';
import { checkedChunkList, screenChunkOf } from './screenChunks';
import { patchPdfWorker } from './src/pdf/workerPatch';

const here = dirname(fileURLToPath(import.meta.url));
const pdfjs = resolve(here, 'node_modules/pdfjs-dist');

// pdf.js loads its worker, CMaps and standard fonts at run time by URL, so they are copied
// beside the bundle rather than bundled: the CMaps and fonts as they ship, the worker with the
// change of src/pdf/workerPatch.ts made to its readable build and then minified.
function pdfjsRuntimeFiles() {
  return {
    name: 'pdfjs-runtime-files',
    apply: 'build',
    async writeBundle(options) {
      const out = options.dir;
      mkdirSync(out, { recursive: true });
      const worker = patchPdfWorker(readFileSync(resolve(pdfjs, 'build/pdf.worker.mjs'), 'utf8'));
      const minified = await transformWithEsbuild(worker, 'pdf.worker.mjs', {
        minify: true,
        format: 'esm',
        target: 'es2022',
        sourcemap: false,
      });
      writeFileSync(resolve(out, 'pdf.worker.min.mjs'), minified.code);
      cpSync(resolve(pdfjs, 'cmaps'), resolve(out, 'cmaps'), { recursive: true });
      cpSync(resolve(pdfjs, 'standard_fonts'), resolve(out, 'standard_fonts'), { recursive: true });
    },
  };
}

export default defineConfig({
  base: '/',
  // Two switches, both off in the product: the watermark-removal workspace and the agent panel.
  define: {
    __WENDLE_WATERMARK_WORKSPACE__: JSON.stringify(process.env.WENDLE_WATERMARK_WORKSPACE === '1'),
    __WENDLE_AGENT_PANEL__: JSON.stringify(process.env.WENDLE_AGENT_PANEL === '1'),
  },
  esbuild: { jsx: 'automatic' },
  plugins: [pdfjsRuntimeFiles(), checkedChunkList(resolve(here, 'chunks.txt'))],
  build: {
    outDir: process.env.WENDLE_WEB_OUT ?? 'dist',
    emptyOutDir: true,
    target: 'es2022',
    cssCodeSplit: false,
    modulePreload: false,
    // Anything a style or module refers to (an icon, a font) travels inside the bundle or the
    // style sheet rather than as a file of its own.
    assetsInlineLimit: Number.MAX_SAFE_INTEGER,
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      // lucide-react marks its modules "use client" for server rendering, which a client bundle
      // has no use for; rollup drops the directive and would say so for every such module.
      onwarn(warning, warn) {
        if (warning.code === 'MODULE_LEVEL_DIRECTIVE' && /"use client"/.test(warning.message))
          return;
        warn(warning);
      },
      output: {
        entryFileNames: 'app.js',
        chunkFileNames: 'chunks/[name].js',
        manualChunks: screenChunkOf('app'),
        assetFileNames: 'app[extname]',
      },
    },
  },
  test: {
    environment: 'node',
    include: ['src/**/*.test.ts', 'importFloors.test.js', 'screenChunks.test.js'],
    // The test files share one module graph per worker instead of loading it anew for each file,
    // which took three quarters of the run. No module the tests load keeps state between them;
    // the one test that sets a global removes it again.
    isolate: false,
  },
});
