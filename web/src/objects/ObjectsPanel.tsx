// Images and icons for the page: images imported into the run's image library (shown from their
// bytes, exported as PNG files) and icons of the icon catalogue found by name, either placed into
// a box of a page as a candidate first; and an image of the page deleted. The candidate is kept
// as a draft until it is applied or let go. The library, the page's images and the icons are
// components of their own over the panel's one action and candidate.
import { useState } from 'react';
import { errorMessage } from '../errors/messages';
import { CandidateBar } from '../panels/CandidateBar';
import { useCommandAction } from '../panels/useCommandAction';
import { usePanelCandidate } from '../panels/usePanelCandidate';
import type { WorkbenchPanelProps } from '../panels/workbenchPanelProps';
import { IconFinder } from './IconFinder';
import { ImageLibrary } from './ImageLibrary';
import { PageImageList } from './PageImageList';
import '../panels/panels.css';
import '../panels/objectPanels.css';

export function ObjectsPanel(props: WorkbenchPanelProps) {
  const action = useCommandAction(props.call);
  const candidate = usePanelCandidate(props, action, 'object');
  const [note, setNote] = useState<string | null>(null);
  const busy = action.busy;
  const part = {
    panel: props,
    action,
    candidate,
    blocked: busy || candidate.pending !== null,
    onNote: setNote,
  };
  return (
    <section className="panel objects-panel" aria-label="对象">
      <h3 className="panel__title">图片与图标 · {props.doc.fileName}</h3>
      {action.error != null && <p className="panel__error">{errorMessage(action.error)}</p>}
      {note && <p className="panel__note">{note}</p>}
      {candidate.pending && (
        <CandidateBar
          pending={candidate.pending}
          busy={busy}
          onCommit={() => void candidate.commit()}
          onDiscard={candidate.discard}
        />
      )}
      <ImageLibrary {...part} />
      <PageImageList {...part} />
      <IconFinder {...part} />
    </section>
  );
}
