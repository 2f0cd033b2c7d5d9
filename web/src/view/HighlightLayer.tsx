// The search hits on one page, drawn as translucent marks over the page.
import type { PdfRect } from '../bridge/pdfRect';
import { boxToView } from './pageGeometry';
import type { ModelPage, ViewSize } from './pageGeometry';

interface Props {
  rects: PdfRect[];
  page: ModelPage;
  view: ViewSize;
}

const LAYER_STYLE = { position: 'absolute', inset: 0, pointerEvents: 'none' } as const;

export function HighlightLayer({ rects, page, view }: Props) {
  if (rects.length === 0) return null;
  return (
    <div className="HighlightLayer" style={LAYER_STYLE}>
      {rects.map((rect, i) => {
        const place = boxToView(rect, page, view);
        if (!place) return null;
        return (
          <div
            key={i}
            className="HighlightLayer-hit"
            data-search-hit=""
            style={{
              position: 'absolute',
              left: place.left,
              top: place.top,
              width: place.width,
              height: place.height,
            }}
          />
        );
      })}
    </div>
  );
}
