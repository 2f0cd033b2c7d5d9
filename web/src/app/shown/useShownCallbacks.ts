// The callbacks the workbench's parts keep across renders: each stands for one action of the
// workbench's reducer.
import { useCallback, type Dispatch } from 'react';
import type { DocumentView } from '../../documents/documentView';
import type { SearchHit } from '../../documents/types';
import { errorMessage } from '../../errors/messages';
import type { Zoom } from '../../view';
import type { PlacementRequest } from '../../view/placement';
import type { WorkbenchAction } from './workbenchState';

export function useShownCallbacks(show: Dispatch<WorkbenchAction>) {
  return {
    onError: useCallback(
      (error: unknown) =>
        show({ type: 'status', message: { text: errorMessage(error), error: true } }),
      [show],
    ),
    onMessage: useCallback(
      (text: string) => show({ type: 'status', message: { text, error: false } }),
      [show],
    ),
    onNotice: useCallback(
      (text: string) => show({ type: 'status', message: { text, error: true } }),
      [show],
    ),
    onOpenRefused: useCallback(
      (fileName: string, error: unknown) =>
        show({ type: 'open-refused', refusal: { fileName, reason: errorMessage(error) } }),
      [show],
    ),
    onZoomChange: useCallback((zoom: Zoom) => show({ type: 'zoom', zoom }), [show]),
    onHighlights: useCallback((hits: SearchHit[]) => show({ type: 'highlights', hits }), [show]),
    onView: useCallback((view: DocumentView | null) => show({ type: 'view', view }), [show]),
    onPlace: useCallback(
      (request: PlacementRequest | null) => show({ type: 'placement', request }),
      [show],
    ),
  };
}
