// The text sources of the current page: their listing, a page of it at a time, with the detail
// of the one chosen (SourceDetailView), and the page's images (PageImages).
import { useEffect, useState } from 'react';
import { RefreshCw } from 'lucide-react';
import { errorMessage } from '../errors/messages';
import { PageImages } from './PageImages';
import type { PagePanelProps } from './panelProps';
import { SourceDetailView } from './SourceDetailView';
import { stateLabel, type SourceItem } from './sourceReplies';
import { useOwnedHighlights } from './useOwnedOutput';
import { useSourceListing } from './useSourceListing';
import './panels.css';

export type SourcesPanelProps = PagePanelProps;

export function SourcesPanel(outer: SourcesPanelProps) {
  const highlights = useOwnedHighlights(outer.onHighlights);
  const props = { ...outer, onHighlights: highlights.show };
  const { doc, call, pageIndex, onGoToPage } = props;
  const { listing, loading, error, loadMore, reload } = useSourceListing(doc, call, pageIndex);
  const [selected, setSelected] = useState<SourceItem | null>(null);
  useEffect(() => {
    setSelected(null);
    highlights.clear();
  }, [listing?.revision, doc.revisionId, pageIndex, highlights]);

  function select(item: SourceItem) {
    setSelected(item);
    onGoToPage(pageIndex);
  }

  return (
    <section className="panel sources-panel" aria-label="文本源">
      <div className="panel__header">
        <h3 className="panel__title">第 {pageIndex + 1} 页的文本源</h3>
        <button type="button" className="panel__icon-button" title="刷新" onClick={reload}>
          <RefreshCw size={14} />
        </button>
      </div>
      {error != null && <p className="panel__error">{errorMessage(error)}</p>}
      {listing && (
        <p className="panel__muted">
          共 {listing.total} 个，已显示 {listing.items.length} 个
        </p>
      )}
      <ul className="sources-panel__list">
        {listing?.items.map((item) => (
          <li key={item.sourceId}>
            <button
              type="button"
              data-source-id={item.sourceId}
              className={
                selected?.sourceId === item.sourceId
                  ? 'sources-panel__item sources-panel__item--selected'
                  : 'sources-panel__item'
              }
              onClick={() => select(item)}
            >
              <span className="sources-panel__text">
                {item.textPreview || '（无文本）'}
                {item.textTruncated && '…'}
              </span>
              <span className="panel__muted">
                {stateLabel('decoding', item.decoding)} ·{' '}
                {stateLabel('paintIntent', item.paintIntent)}
                {item.readOnly && ' · 只读'}
              </span>
            </button>
            {selected?.sourceId === item.sourceId && (
              <SourceDetailView
                key={`${listing.revision}/${item.sourceId}`}
                {...props}
                item={item}
                source={{ pageIndex, sourceId: item.sourceId, revision: listing.revision }}
                onDeleted={() => setSelected(null)}
              />
            )}
          </li>
        ))}
      </ul>
      {loading && <p className="panel__note">正在读取…</p>}
      {listing?.items.length === 0 && !loading && <p className="panel__note">此页没有文本源。</p>}
      {listing?.nextOffset != null && !loading && (
        <button type="button" className="panel__button" onClick={loadMore}>
          加载更多
        </button>
      )}
      <PageImages {...props} />
    </section>
  );
}
