// The candidate of a page edit the page view shows: what it does, the warnings on it, and
// applying or dropping it.
import type { PageEdits, PendingPages } from './usePageEdits';

export function PagePending({ flow, shown }: { flow: PageEdits; shown: PendingPages }) {
  return (
    <div className="pagepanel-pending" data-page-preview={shown.previewId}>
      <p className="pagepanel-pending-text">预览：{shown.label}</p>
      {shown.warnings.map((warning) => (
        <p key={warning} className="pagepanel-warning">
          {warning}
        </p>
      ))}
      <div className="pagepanel-pending-actions">
        <button
          type="button"
          className="button primary"
          data-action="page-commit"
          disabled={flow.busy}
          onClick={() => void flow.steps.apply()}
        >
          应用
        </button>
        <button
          type="button"
          className="button"
          data-action="page-discard"
          disabled={flow.busy}
          onClick={flow.steps.discard}
        >
          放弃
        </button>
      </div>
    </div>
  );
}
