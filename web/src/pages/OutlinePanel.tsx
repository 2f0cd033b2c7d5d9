// The outline panel: the document's bookmarks as a tree that folds open and shut; a click on a
// bookmark moves the page view to its page. The outline is read from the committed revision's
// PDF, the one the page view reads too.
import { ChevronDown, ChevronRight } from 'lucide-react';
import { useEffect, useState } from 'react';
import type { OpenDocument } from '../documents/types';
import { pdfSourceOf } from '../pdf/pdfSource';
import { usePdfDocument } from '../pdf/usePdfDocument';
import './pages.css';
import { readOutline, type OutlineEntry } from './outlineTree';

interface OutlinePanelProps {
  doc: OpenDocument;
  onGoToPage: (index: number) => void;
}

type Outline =
  | { state: 'reading' }
  | { state: 'failed' }
  | { state: 'read'; key: string; entries: OutlineEntry[] };

function Entry(props: { entry: OutlineEntry; depth: number; onGoToPage: (i: number) => void }) {
  const { entry, depth } = props;
  // The top level shows its children at first, as readers expect of a table of contents.
  const [open, setOpen] = useState(depth === 0);
  const hasChildren = entry.children.length > 0;
  return (
    <li className="outline-entry" role="treeitem" aria-expanded={hasChildren ? open : undefined}>
      <div className="outline-row" style={{ paddingLeft: 4 + depth * 14 }}>
        {hasChildren ? (
          <button
            type="button"
            className="outline-fold"
            aria-label={open ? '收起' : '展开'}
            onClick={() => setOpen((v) => !v)}
          >
            {open ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
          </button>
        ) : (
          <span className="outline-fold-space" />
        )}
        <button
          type="button"
          className="outline-title"
          data-outline-entry={entry.key}
          data-outline-page={entry.pageIndex === null ? undefined : entry.pageIndex + 1}
          title={entry.title}
          disabled={entry.pageIndex === null}
          onClick={() => {
            if (entry.pageIndex !== null) props.onGoToPage(entry.pageIndex);
          }}
        >
          <span className="outline-text">{entry.title}</span>
          {entry.pageIndex !== null && <span className="outline-page">{entry.pageIndex + 1}</span>}
        </button>
      </div>
      {hasChildren && open && (
        <ul role="group" className="outline-list">
          {entry.children.map((child) => (
            <Entry key={child.key} entry={child} depth={depth + 1} onGoToPage={props.onGoToPage} />
          ))}
        </ul>
      )}
    </li>
  );
}

export function OutlinePanel({ doc, onGoToPage }: OutlinePanelProps) {
  const { doc: pdf, shownKey, error } = usePdfDocument(pdfSourceOf(doc, null));
  const [outline, setOutline] = useState<Outline>({ state: 'reading' });

  useEffect(() => {
    if (!pdf) return;
    let live = true;
    readOutline(pdf).then(
      (entries) => {
        if (live) setOutline({ state: 'read', key: shownKey, entries });
      },
      () => {
        if (live) setOutline({ state: 'failed' });
      },
    );
    return () => {
      live = false;
    };
  }, [pdf, shownKey]);

  if (error || outline.state === 'failed')
    return <p className="panel__error">无法读取此文档的书签。</p>;
  if (outline.state === 'reading') return <p className="panel__note">正在读取书签…</p>;
  if (outline.entries.length === 0)
    return (
      <p className="panel__note" data-outline-empty>
        此文档没有书签。
      </p>
    );
  return (
    <div className="outline-panel">
      <ul role="tree" aria-label="书签" className="outline-list">
        {outline.entries.map((entry) => (
          <Entry key={entry.key} entry={entry} depth={0} onGoToPage={onGoToPage} />
        ))}
      </ul>
    </div>
  );
}
