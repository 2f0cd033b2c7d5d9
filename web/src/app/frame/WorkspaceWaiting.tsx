// A tab whose document is not shown yet: being opened, opened again or given its unsaved edits
// again (after an engine restart, or from an earlier run), or failed to open (with a retry where
// the opening can be asked again).
import type { Tab } from '../tabs/tabs';

export function WorkspaceWaiting({ tab, onRetry }: { tab: Tab; onRetry: (tab: Tab) => void }) {
  return (
    <div className="workspace-waiting">
      {tab.status === 'opening' && <p>正在打开 {tab.title}…</p>}
      {tab.status === 'reopening' && <p>PDF 引擎已重新启动，正在重新打开 {tab.title}…</p>}
      {tab.status === 'restoring' && (
        <p data-restoring="">
          {tab.doc?.fileName ?? tab.title}：{tab.notice}
        </p>
      )}
      {tab.status === 'failed' && (
        <>
          <p className="workspace-error">{tab.error}</p>
          {tab.requestId && (
            <button type="button" className="button" onClick={() => onRetry(tab)}>
              重试
            </button>
          )}
        </>
      )}
    </div>
  );
}
