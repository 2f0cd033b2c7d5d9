// Above the pages while a panel asks for a place on a page: what to do, and a way out (the
// button or Escape).
import { useEffect } from 'react';
import { MousePointerClick, X } from 'lucide-react';
import type { PlacementRequest } from './placement';

export function PlacementBar({ request }: { request: PlacementRequest }) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') request.onCancel();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [request]);
  return (
    <div className="editbar placement-bar" role="toolbar" aria-label="放置">
      <MousePointerClick size={16} aria-hidden />
      <span className="editbar-label" data-placement-prompt="">
        {request.prompt}
      </span>
      <span className="editbar-spacer" />
      <button
        type="button"
        className="button"
        data-action="placement-cancel"
        onClick={request.onCancel}
      >
        <X size={14} aria-hidden /> 取消
      </button>
    </div>
  );
}
