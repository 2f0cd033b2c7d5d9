// The temporary view against the document's default display: back to the default, or made the
// default through a candidate applied or let go.
import { RotateCcw } from 'lucide-react';
import { CandidateBar } from '../panels/CandidateBar';
import { resetRequest, viewDiffers, type LayerState } from './layerState';
import type { LayersFlow } from './useLayers';

export function LayerDefaults({ flow, state }: { flow: LayersFlow; state: LayerState }) {
  const { busy, previewId, steps } = flow;
  if (previewId !== null)
    return (
      <CandidateBar
        pending={{ previewId, description: '当前显示将成为文档的默认显示' }}
        busy={busy}
        onCommit={() => void steps.commit()}
        onDiscard={steps.discard}
      />
    );
  return (
    <div className="panel__actions">
      <button
        type="button"
        className="panel__button"
        data-action="layers-reset"
        disabled={busy || !viewDiffers(state)}
        onClick={() => void steps.changeView(resetRequest(state))}
      >
        <RotateCcw size={14} /> 恢复默认显示
      </button>
      <button
        type="button"
        className="panel__button panel__button--primary"
        data-action="layers-save-default"
        disabled={busy || !viewDiffers(state)}
        onClick={() => void steps.prepareDefault()}
      >
        设为文档默认
      </button>
    </div>
  );
}
