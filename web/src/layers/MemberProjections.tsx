// The page's layer members seen apart: the drag projection draws each member of the page shown
// (and the rest of the page) as a picture of its own, at the scale the page is shown at.
import { useState } from 'react';
import { errorMessage } from '../errors/messages';
import { readPageModel } from '../view/pageModel';
import type { CommandAction } from '../panels/useCommandAction';
import {
  checkedProjection,
  decodeLayer,
  dragRequest,
  projectionScale,
  readDragLayers,
  type DragLayer,
} from './dragProjection';
import type { LayerState } from './layerState';

interface Props {
  sessionId: string;
  state: LayerState;
  action: CommandAction;
}

// The page's width as the page view shows it, in CSS pixels.
function shownPageWidth(page: number): number | null {
  const surface = document.querySelector(`.PageSurface[data-page-index="${page}"]`);
  return surface ? surface.getBoundingClientRect().width : null;
}

export function MemberProjections({ sessionId, state, action }: Props) {
  const [layers, setLayers] = useState<DragLayer[] | null>(null);
  const [error, setError] = useState<unknown>(null);

  async function project() {
    setError(null);
    const model = await action.run('editor_page', readPageModel, { sessionId, page: state.page });
    if (!model) return;
    const shown = shownPageWidth(state.page) ?? model.width;
    const scale = projectionScale(shown, model.width, window.devicePixelRatio);
    const groups = state.members.map((m) => ({ key: m.targetId, targetIds: [m.targetId] }));
    const asked = dragRequest(state.revision, state.viewRevision, state.page, scale, groups);
    const answer = await action.run('editor_drag_layers', readDragLayers, {
      sessionId,
      request: asked,
    });
    if (!answer) return;
    try {
      const stacked = checkedProjection(asked, answer);
      await Promise.all(stacked.map(decodeLayer));
      setLayers(stacked);
    } catch (e) {
      setError(e);
    }
  }

  if (state.members.length === 0) return null;
  return (
    <div className="layers-panel__members">
      <button
        type="button"
        className="panel__button"
        data-action="layers-project"
        disabled={action.busy || state.members.length > 8}
        onClick={() => void project()}
      >
        分开显示本页对象
      </button>
      {error != null && <p className="panel__error">{errorMessage(error)}</p>}
      {layers && (
        <ul className="object-panel__grid" data-drag-layers="">
          {layers.map((layer) => (
            <li key={`${layer.key ?? 'page'}-${layer.z}`}>
              <span className="object-panel__tile" title={layer.key ?? '页面其余部分'}>
                <img src={`data:image/png;base64,${layer.png}`} alt="" />
                <span>{layer.key ?? '其余部分'}</span>
              </span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
