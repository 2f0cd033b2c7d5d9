// The images of the page shown, read for every page and revision, each deleted as a candidate
// first.
import { useEffect, useState } from 'react';
import { readPreviewReply } from '../documents/replies';
import { outcomeOf } from '../panels/callOutcome';
import { readPageImages, type PageImage } from '../panels/pageImages';
import { useLatest } from '../panels/useLatest';
import { imageDeleteDraft } from './objectDrafts';
import type { ObjectsPartProps } from './objectsPanelProps';

export function PageImageList({ panel, action, candidate, blocked }: ObjectsPartProps) {
  const { doc, pageIndex } = panel;
  const caller = useLatest(panel.call);
  const [pageImages, setPageImages] = useState<PageImage[]>([]);

  useEffect(() => {
    let live = true;
    setPageImages([]);
    const args = { sessionId: doc.sessionId, page: pageIndex };
    void outcomeOf(caller.current('editor_page', readPageImages, args)).then((o) => {
      if (live && o?.ok) setPageImages(o.value);
    });
    return () => {
      live = false;
    };
  }, [caller, doc.sessionId, doc.revisionId, pageIndex]);

  async function deletePageImage(index: number, image: PageImage) {
    const made = await action.run('editor_delete_preview', readPreviewReply, {
      sessionId: doc.sessionId,
      request: { elementId: image.elementId },
    });
    if (!made) return;
    const label = `删除第 ${pageIndex + 1} 页的图片 ${index + 1}`;
    const draft = imageDeleteDraft(pageIndex, image.elementId, label, Date.now());
    candidate.showMade(made, label, draft);
  }

  if (pageImages.length === 0) return null;
  return (
    <>
      <h4 className="panel__subtitle">本页图片</h4>
      <ul className="object-panel__list">
        {pageImages.map((pageImage, i) => (
          <li key={pageImage.elementId} className="object-panel__item">
            <span className="object-panel__label">
              图片 {i + 1}
              {pageImage.pixelWidth !== null
                ? `（${pageImage.pixelWidth} × ${pageImage.pixelHeight}）`
                : ''}
            </span>
            <button
              type="button"
              className="panel__button panel__button--danger"
              data-action="page-image-delete"
              disabled={blocked}
              onClick={() => void deletePageImage(i, pageImage)}
            >
              删除
            </button>
          </li>
        ))}
      </ul>
    </>
  );
}
