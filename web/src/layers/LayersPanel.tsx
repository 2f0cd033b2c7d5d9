// The document's layers on the page shown: each switched on or off in a temporary view that the
// page view draws at once (nothing is changed yet), then saved as the document's default display
// through a preview and its commit, which must be saved like any edit (the candidate is kept as a
// draft until it is applied or let go). The state is read again every two seconds while nothing
// is under way, so that a view changed elsewhere is followed.
import { Layers } from 'lucide-react';
import { errorMessage } from '../errors/messages';
import type { WorkbenchPanelProps } from '../panels/workbenchPanelProps';
import { LayerDefaults } from './LayerDefaults';
import { viewDiffers } from './layerState';
import { LayerSwitches } from './LayerSwitches';
import { MemberProjections } from './MemberProjections';
import { useLayers } from './useLayers';
import '../panels/panels.css';
import '../panels/objectPanels.css';
import './layers.css';

export function LayersPanel(props: WorkbenchPanelProps) {
  const { doc, pageIndex } = props;
  const flow = useLayers(props);
  const { state, previewId, action, hasLayers } = flow;
  const error: unknown = action.error ?? flow.loadError;
  return (
    <section className="panel layers-panel" aria-label="图层">
      <h3 className="panel__title">
        <Layers size={14} aria-hidden /> 图层 · 第 {pageIndex + 1} 页
      </h3>
      {error != null && <p className="panel__error">{errorMessage(error)}</p>}
      {state && !hasLayers && <p className="panel__muted">此文档没有图层。</p>}
      {!state && error == null && <p className="panel__muted">正在读取图层…</p>}
      {hasLayers && state && (
        <>
          <LayerSwitches flow={flow} state={state} />
          <LayerDefaults flow={flow} state={state} />
          {viewDiffers(state) && previewId === null && (
            <p className="panel__muted">页面按当前图层显示；文档本身尚未改变。</p>
          )}
          <MemberProjections sessionId={doc.sessionId} state={state} action={action} />
        </>
      )}
    </section>
  );
}
