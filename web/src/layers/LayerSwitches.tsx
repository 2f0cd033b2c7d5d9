// The page's layers, each switched on or off in the temporary view, with how it shows by default
// and how often it is used on the page.
import { Eye, EyeOff } from 'lucide-react';
import { switchRequest, type LayerState } from './layerState';
import type { LayersFlow } from './useLayers';

export function LayerSwitches({ flow, state }: { flow: LayersFlow; state: LayerState }) {
  const { busy, previewId } = flow;
  return (
    <ul className="layers-panel__list" data-layer-list="">
      {state.groups.map((group) => (
        <li key={group.layerId} className="layers-panel__layer">
          <label className="layers-panel__switch">
            <input
              type="checkbox"
              data-layer={group.layerId}
              checked={group.shown === true}
              disabled={busy || previewId !== null || !group.toggleable}
              onChange={(e) =>
                void flow.steps.changeView(switchRequest(state, group.layerId, e.target.checked))
              }
            />
            {group.shown ? <Eye size={14} aria-hidden /> : <EyeOff size={14} aria-hidden />}
            <span className="layers-panel__name" title={group.name}>
              {group.name}
            </span>
          </label>
          <span className="panel__muted">
            {group.shownByDefault === false ? '默认隐藏' : '默认显示'}
            {group.memberCount > 0 ? ` · 本页 ${group.memberCount} 处` : ''}
          </span>
        </li>
      ))}
    </ul>
  );
}
