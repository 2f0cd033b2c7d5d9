// Unknown characters of a text source: the codes that have no Unicode meaning, a replacement
// text typed by the user in a font of the library, its preview on the page and its commit.
import { useEffect, useState } from 'react';
import type { PagePanelProps } from './panelProps';
import { SourcePicker } from './SourcePicker';
import { SourceRepair } from './SourceRepair';
import type { SourceRef } from './unknownChars';
import './panels.css';

export interface UnknownCharsPanelProps extends PagePanelProps {
  // The source to inspect; without one the panel offers the page's sources to choose from.
  source?: SourceRef | null;
}

export function UnknownCharsPanel(props: UnknownCharsPanelProps) {
  const [picked, setPicked] = useState<SourceRef | null>(null);
  const source = props.source ?? picked;
  // A chosen source keeps its own page while the view scrolls on; a new revision ends it, since
  // source ids hold only under the listing they came from.
  useEffect(() => setPicked(null), [props.doc.sessionId, props.doc.revisionId]);
  return (
    <section className="panel unknown-chars-panel" aria-label="未知字符">
      <h3 className="panel__title">未知字符</h3>
      {picked && !props.source && (
        <button type="button" className="panel__button" onClick={() => setPicked(null)}>
          返回文本源列表
        </button>
      )}
      {source ? (
        <SourceRepair key={`${source.sourceId}@${source.revision}`} {...props} source={source} />
      ) : (
        <SourcePicker {...props} onPick={setPicked} />
      )}
    </section>
  );
}
