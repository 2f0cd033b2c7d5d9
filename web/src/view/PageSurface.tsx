// One page of the continuous column: its canvas, drawn while the page is near the view and
// cancelled and emptied when it leaves or the document changes, with the search hits and text
// units laid over it.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { PDFDocumentProxy, RenderTask } from 'pdfjs-dist';
import type { PdfRect } from '../documents/types';
import { markOpening } from '../pdf/openingMarks';
import { HighlightLayer } from './HighlightLayer';
import type { ModelPage } from './pageGeometry';
import { pageInfoOf } from './pageInfo';
import type { PageInfo } from './pageInfo';
import type { PageModel, TextUnit } from './pageModel';
import { clearCanvas, isCancelledRender, renderPage } from './pageRender';
import { PAGE_GAP } from './pageLayout';
import { TextUnitLayer } from './TextUnitLayer';
import { CSS_PER_POINT } from './zoom';

interface Props {
  pdf: PDFDocumentProxy;
  index: number; // 0-based
  near: boolean;
  scale: number;
  info: PageInfo;
  model: PageModel | null;
  hits: PdfRect[];
  selectedUnitId: string | null;
  editingText: string | null;
  onInfo: (index: number, info: PageInfo) => void;
  onSelectUnit: (unit: TextUnit | null, pageIndex: number) => void;
  onEditingTextChange: (text: string) => void;
  registerElement: (index: number, element: HTMLElement | null) => void;
}

const FAILED_STYLE = {
  position: 'absolute',
  inset: 0,
  display: 'grid',
  placeItems: 'center',
} as const;

export function PageSurface(props: Props) {
  const { pdf, index, near, scale, info, model } = props;
  const canvas = useRef<HTMLCanvasElement | null>(null);
  const [rendered, setRendered] = useState(false);
  const [failed, setFailed] = useState(false);
  const onInfo = useRef(props.onInfo);
  onInfo.current = props.onInfo;
  // Registered once per element, not on every render (the column observes it).
  const { registerElement } = props;
  const register = useCallback(
    (element: HTMLElement | null) => registerElement(index, element),
    [registerElement, index],
  );

  useEffect(() => {
    const target = canvas.current;
    if (!near || !target) return;
    let task: RenderTask | null = null;
    let live = true;
    setFailed(false);
    pdf
      .getPage(index + 1)
      .then((page) => {
        if (!live) return;
        onInfo.current(index, pageInfoOf(page));
        setRendered(false);
        task = renderPage(page, target, scale);
        return task.promise.then(() => {
          if (!live) return;
          if (index === 0) markOpening('page1-drawn');
          setRendered(true);
        });
      })
      .catch((error: unknown) => {
        if (live && !isCancelledRender(error)) setFailed(true);
      });
    return () => {
      live = false;
      task?.cancel();
    };
  }, [pdf, index, near, scale]);

  // Out of view, the drawing is given up; it is made again when the page comes back.
  useEffect(() => {
    if (near || !canvas.current) return;
    clearCanvas(canvas.current);
    setRendered(false);
  }, [near, pdf]);

  const width = info.shown.width * scale * CSS_PER_POINT;
  const height = info.shown.height * scale * CSS_PER_POINT;
  const view = { width, height };
  const geometry: ModelPage = model ?? info.unrotated;
  return (
    <div
      className="PageSurface"
      data-page-index={index}
      ref={register}
      onClick={() => {
        if (props.selectedUnitId !== null) props.onSelectUnit(null, index);
      }}
      style={{
        position: 'relative',
        width,
        height,
        margin: `${PAGE_GAP}px auto 0`,
        flex: 'none',
      }}
    >
      <canvas
        ref={canvas}
        className="PageSurface-canvas"
        data-page-number={index + 1}
        data-rendered={rendered ? 'true' : 'false'}
        style={{ display: 'block', width, height }}
      />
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
        />
      )}
    </div>
  );
}
