// The outline panel: the document's bookmarks as a tree that folds open and shut; a click on a
// bookmark moves the page view to its page. The outline is read from the committed revision's
// PDF, the one the page view reads too.
import { useEffect, useState } from 'react';
import type { OpenDocument } from '../documents/types';
import { pdfSourceOf } from '../pdf/pdfSource';
import { usePdfDocument } from '../pdf/usePdfDocument';
import './pages.css';
import { OutlineItem } from './OutlineItem';
import { readOutline, type OutlineEntry } from './outlineTree';

interface OutlinePanelProps {
  doc: OpenDocument;
  onGoToPage: (index: number) => void;
}

type Outline =
  | { state: 'reading' }
  | { state: 'failed' }
  | { state: 'read'; key: string; entries: OutlineEntry[] };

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
          <OutlineItem key={entry.key} entry={entry} depth={0} onGoToPage={onGoToPage} />
        ))}
      </ul>
    </div>
  );
}
