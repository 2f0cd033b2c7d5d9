// One page of the continuous column, placed where the layout puts it: its drawing (made
// off-screen by the document view's drawer and shown here, stretched while a drawing at the new
// zoom is on its way), with the search hits and text units laid over it. Only pages near the view
// exist as elements.
import { memo, useLayoutEffect, useRef } from 'react';
import type { PdfRect } from '../bridge/pdfRect';
import { PlacementLayer } from './PlacementLayer';
import type { PlacementRequest } from './placement';
import { markOpening } from '../pdf/openingMarks';
import { HighlightLayer } from './HighlightLayer';
import type { PageModel, TextUnit } from './pageModel';
import type { PageDrawer } from './pageDrawer';
import type { PageSizes } from './pageSizes';
import { TextUnitLayer } from './TextUnitLayer';
import { useDrawnPage } from './useDocumentView';

interface Props {
  drawer: PageDrawer<HTMLCanvasElement>;
  index: number; // 0-based
  scale: number; // the zoom the page is wanted at
  left: number;
  top: number;
  width: number;
  height: number;
  // The page's size as read (with the table's version, which changes with it), until its model
  // says.
  sizes: PageSizes;
  sizesVersion: number;
  model: PageModel | null;
  hits: PdfRect[];
  selectedUnitId: string | null;
  editingText: string | null;
  onSelectUnit: (unit: TextUnit | null, pageIndex: number) => void;
  onEditingTextChange: (text: string) => void;
  onEditingStep: (step: 'undo' | 'redo') => void;
  // A panel asks the user for a place on a page.
  placement: PlacementRequest | null;
}

const FAILED_STYLE = {
  position: 'absolute',
  inset: 0,
  display: 'grid',
  placeItems: 'center',
} as const;

const DRAWING_STYLE = { position: 'absolute', inset: 0 } as const;

export const PageSurface = memo(function PageSurface(props: Props) {
  const { drawer, index, scale, width, height, model } = props;
  const { drawing, failed } = useDrawnPage(drawer, index);
  const host = useRef<HTMLDivElement | null>(null);
  const canvas = drawing?.canvas ?? null;

  // The drawing goes into the page while the page shows it; it is the drawer's, and may be shown
  // by this page's next element after this one is gone.
  useLayoutEffect(() => {
    const target = host.current;
    if (!target || !canvas) return;
    target.replaceChildren(canvas);
    return () => {
      if (canvas.parentElement === target) canvas.remove();
    };
  }, [canvas]);

  const current = drawing?.key === scale;
  useLayoutEffect(() => {
    if (!canvas) return;
    canvas.className = 'PageSurface-canvas';
    canvas.dataset.pageNumber = String(index + 1);
    canvas.dataset.rendered = current ? 'true' : 'false';
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    if (current && index === 0) markOpening('page1-drawn');
  }, [canvas, current, index, width, height]);

  const view = { width, height };
  const geometry = model ?? props.sizes.modelPage(index);
  return (
    <div
      className="PageSurface"
      data-page-index={index}
      onClick={() => {
        if (props.selectedUnitId !== null) props.onSelectUnit(null, index);
      }}
      style={{ position: 'absolute', left: props.left, top: props.top, width, height }}
    >
      <div ref={host} className="PageSurface-drawing" style={DRAWING_STYLE} />
      {failed && (
        <div className="PageSurface-failed" style={FAILED_STYLE}>
          此页无法显示
        </div>
      )}
      <HighlightLayer rects={props.hits} page={geometry} view={view} />
      {model && (
        <TextUnitLayer
          units={model.units}
          page={geometry}
          view={view}
          pageIndex={index}
          selectedUnitId={props.selectedUnitId}
          editingText={props.editingText}
          onSelectUnit={props.onSelectUnit}
          onEditingTextChange={props.onEditingTextChange}
          onEditingStep={props.onEditingStep}
        />
      )}
      {props.placement && (
        <PlacementLayer request={props.placement} pageIndex={index} page={geometry} view={view} />
      )}
    </div>
  );
});
