import { createElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { loadScreen } from './lazyScreen';

function Screen({ text }: { text: string }) {
  return createElement('p', null, text);
}

describe('a screen loaded on first use', () => {
  it('is the component its chunk holds', async () => {
    const loaded = await loadScreen('设置', () => Promise.resolve(Screen), 'inline');
    expect(loaded.default).toBe(Screen);
  });

  it('says in its place, in Chinese and with the reason, that its chunk could not be loaded', async () => {
    for (const place of ['inline', 'floating'] as const) {
      const loaded = await loadScreen<{ text: string }>(
        '设置',
        () => Promise.reject(new TypeError('Importing a module script failed.')),
        place,
      );
      const shown = renderToStaticMarkup(createElement(loaded.default, { text: 'x' }));
      expect(shown).toContain('role="alert"');
      expect(shown).toContain(`screen-load-failed ${place}`);
      expect(shown).toContain(
        '无法载入“设置”（Importing a module script failed.）。请重新启动 Wendle 后再试。',
      );
    }
  });
});
