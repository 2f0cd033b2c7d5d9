// One bookmark of the outline: its title and page, a click to go there, its children folding
// open and shut.
import { ChevronDown, ChevronRight } from 'lucide-react';
import { useState } from 'react';
import type { OutlineEntry } from './outlineTree';

export function OutlineItem(props: {
  entry: OutlineEntry;
  depth: number;
  onGoToPage: (i: number) => void;
}) {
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
            <OutlineItem
              key={child.key}
              entry={child}
              depth={depth + 1}
              onGoToPage={props.onGoToPage}
            />
          ))}
        </ul>
      )}
    </li>
  );
}
