// An agent answer, written in Markdown (with the GitHub tables, task lists and strike-through),
// shown as elements. Raw HTML in an answer is dropped, never rendered; a link is opened in the
// user's browser through the shell when clicked, never in the page; a picture is shown as a link
// to it, so that an answer cannot make the page load anything.
import type { MouseEvent } from 'react';
import ReactMarkdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';

interface AgentMarkdownProps {
  text: string;
  onOpenLink: (url: string) => void;
}

export function AgentMarkdown({ text, onOpenLink }: AgentMarkdownProps) {
  const follow = (url: string | undefined) => (event: MouseEvent) => {
    event.preventDefault();
    if (url) onOpenLink(url);
  };
  const components: Components = {
    a: ({ href, children }) => (
      <a
        href={href}
        className="agent-link"
        data-agent-link={href ?? ''}
        title={href}
        onClick={follow(href)}
        onAuxClick={follow(undefined)}
      >
        {children}
      </a>
    ),
    img: ({ src, alt }) => {
      const url = typeof src === 'string' ? src : undefined;
      return (
        <a href={url} className="agent-link" data-agent-link={url ?? ''} onClick={follow(url)}>
          {alt !== undefined && alt !== '' ? alt : url}
        </a>
      );
    },
  };
  return (
    <div className="agent-markdown" data-agent-markdown>
      <ReactMarkdown remarkPlugins={[remarkGfm]} skipHtml components={components}>
        {text}
      </ReactMarkdown>
    </div>
  );
}
