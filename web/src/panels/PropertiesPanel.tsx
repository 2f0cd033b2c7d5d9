// The properties of the selected text unit: what the page model says of it and what the engine
// allows to be changed, as one readable table.
import { useEffect, useState } from 'react';
import { errorMessage } from '../errors/messages';
import { outcomeOf } from './callOutcome';
import { useLatest } from './useLatest';
import type { PanelProps } from './panelProps';
import { readPageModel } from '../view/pageModel';
import { readCapabilityRows, unitRows, type PropertyRow } from './propertyRows';
import { PropertyTable } from './PropertyTable';
import './panels.css';

export interface PropertiesPanelProps extends PanelProps {
  selectedUnitId: string | null;
  pageIndex: number;
}

interface Shown {
  unit: PropertyRow[] | null;
  capabilities: PropertyRow[];
  error: unknown;
}

export function PropertiesPanel({ doc, call, selectedUnitId, pageIndex }: PropertiesPanelProps) {
  const [shown, setShown] = useState<Shown | null>(null);
  const [loading, setLoading] = useState(false);
  const caller = useLatest(call);

  useEffect(() => {
    setShown(null);
    if (selectedUnitId === null) return;
    let live = true;
    setLoading(true);
    const page = outcomeOf(
      caller.current('editor_page', readPageModel, { sessionId: doc.sessionId, page: pageIndex }),
    );
    const properties = outcomeOf(
      caller.current('editor_properties', readCapabilityRows, {
        sessionId: doc.sessionId,
        page: pageIndex,
        unitId: selectedUnitId,
        revision: doc.revisionId,
      }),
    );
    void Promise.all([page, properties]).then(([pageOutcome, propertiesOutcome]) => {
      if (!live || pageOutcome === null || propertiesOutcome === null) return;
      setLoading(false);
      const unit = pageOutcome.ok
        ? pageOutcome.value.units.find((u) => u.unit_id === selectedUnitId)
        : undefined;
      const failure = !pageOutcome.ok
        ? pageOutcome
        : !propertiesOutcome.ok
          ? propertiesOutcome
          : null;
      setShown({
        unit: unit ? unitRows(unit) : null,
        capabilities: propertiesOutcome.ok ? propertiesOutcome.value : [],
        error: failure ? failure.error : null,
      });
    });
    return () => {
      live = false;
    };
  }, [caller, doc.sessionId, doc.revisionId, pageIndex, selectedUnitId]);

  return (
    <section className="panel properties-panel" aria-label="属性">
      <h3 className="panel__title">属性</h3>
      {selectedUnitId === null && <p className="panel__note">选择页面上的文本以查看其属性。</p>}
      {selectedUnitId !== null && loading && !shown && <p className="panel__note">正在读取…</p>}
      {shown?.error != null && <p className="panel__error">{errorMessage(shown.error)}</p>}
      {shown && !shown.unit && shown.error == null && (
        <p className="panel__note">在第 {pageIndex + 1} 页上找不到所选文本。</p>
      )}
      {shown?.unit && <PropertyTable caption="文本" rows={shown.unit} />}
      {shown && shown.capabilities.length > 0 && (
        <PropertyTable caption="可修改的属性" rows={shown.capabilities} />
      )}
    </section>
  );
}
