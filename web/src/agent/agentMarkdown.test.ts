import { createElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { AgentMarkdown } from './AgentMarkdown';

function shown(text: string): string {
  return renderToStaticMarkup(createElement(AgentMarkdown, { text, onOpenLink: () => undefined }));
}

describe('an agent answer shown', () => {
  it('is Markdown made elements, the GitHub kind included', () => {
    const html = shown('**bold** and *it*\n\n- one\n- ~~two~~\n\n| a | b |\n|---|---|\n| 1 | 2 |');
    expect(html).toContain('<strong>bold</strong>');
    expect(html).toContain('<em>it</em>');
    expect(html).toContain('<li><del>two</del></li>');
    expect(html).toContain('<td>1</td>');
  });

  it('never renders the HTML an answer holds, nor loads its pictures', () => {
    const html = shown(
      'a <script>alert(1)</script> <img src=x onerror=alert(2)> <b>bold</b>\n\n![cat](https://example.com/cat.png)',
    );
    expect(html).not.toMatch(/<script|<img|onerror|<b>/);
    expect(html).toContain('data-agent-link="https://example.com/cat.png"');
    expect(html).toContain('>cat</a>');
  });

  it('keeps a link to the web and drops one that would run script', () => {
    const html = shown('[guide](https://example.com/g) [bad](javascript:alert(1))');
    expect(html).toContain('data-agent-link="https://example.com/g"');
    expect(html).not.toContain('javascript:');
  });
});
