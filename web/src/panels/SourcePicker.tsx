// The text sources of the page, one picked to be inspected for unknown characters.
import { errorMessage } from '../errors/messages';
import type { PagePanelProps } from './panelProps';
import type { SourceRef } from './unknownChars';
import { useSourceListing } from './useSourceListing';

interface PickerProps extends PagePanelProps {
  onPick: (s: SourceRef) => void;
}

export function SourcePicker({ doc, call, pageIndex, onPick }: PickerProps) {
  const { listing, loading, error, loadMore } = useSourceListing(doc, call, pageIndex);
  return (
    <>
      <p className="panel__note">选择第 {pageIndex + 1} 页上的一个文本源进行检查。</p>
      {error != null && <p className="panel__error">{errorMessage(error)}</p>}
      <ul className="unknown-chars-panel__sources">
        {listing?.items.map((item) => (
          <li key={item.sourceId}>
            <button
              type="button"
              className="panel__row-button"
              onClick={() =>
                onPick({ pageIndex, sourceId: item.sourceId, revision: listing.revision })
              }
            >
              {item.textPreview || '（无文本）'}
            </button>
          </li>
        ))}
      </ul>
      {loading && <p className="panel__note">正在读取…</p>}
      {listing?.nextOffset != null && !loading && (
        <button type="button" className="panel__button" onClick={loadMore}>
          加载更多
        </button>
      )}
    </>
  );
}
