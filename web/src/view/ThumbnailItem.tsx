// One page's small picture in the thumbnail column: the page's drawing when there is one, its
// number below, marked when it is the current page, selected or being dragged.
import {
  memo,
  useLayoutEffect,
  useRef,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent as ReactPointerEvent,
} from 'react';
import type { PageDrawer } from './pageDrawer';
import { useDrawnPage } from './useDocumentView';

// Width of a thumbnail in CSS pixels; its height follows the page.
export const THUMB_WIDTH = 112;
// Around each picture, and the page number's line below it.
export const ITEM_PADDING = 6;
export const LABEL_HEIGHT = 20;
export const ITEM_GAP = 4;

interface ItemProps {
  drawer: PageDrawer<HTMLCanvasElement>;
  index: number;
  top: number;
  pictureHeight: number;
  current: boolean;
  selected: boolean;
  dragged: boolean;
  onClick: (i: number, event: ReactMouseEvent) => void;
  onPointerDown?: (i: number, event: ReactPointerEvent) => void;
}

export const ThumbnailItem = memo(function ThumbnailItem(props: ItemProps) {
  const { drawer, index, current, selected, pictureHeight, onClick } = props;
  const { drawing } = useDrawnPage(drawer, index);
  const host = useRef<HTMLDivElement | null>(null);
  const canvas = drawing?.canvas ?? null;
  useLayoutEffect(() => {
    const target = host.current;
    if (!target || !canvas) return;
    canvas.style.width = `${THUMB_WIDTH}px`;
    canvas.style.height = `${pictureHeight}px`;
    canvas.style.display = 'block';
    target.replaceChildren(canvas);
    return () => {
      if (canvas.parentElement === target) canvas.remove();
    };
  }, [canvas, pictureHeight]);

  return (
    <div
      role="button"
      tabIndex={0}
      className={
        'Thumbnails-item' +
        (current ? ' Thumbnails-current' : '') +
        (selected ? ' Thumbnails-selected' : '')
      }
      data-thumbnail-page={index + 1}
      data-selected={selected ? 'true' : undefined}
      aria-current={current ? 'page' : undefined}
      aria-pressed={props.onPointerDown ? selected : undefined}
      onClick={(event) => onClick(index, event)}
      onPointerDown={
        props.onPointerDown ? (event) => props.onPointerDown?.(index, event) : undefined
      }
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          onClick(index, event as unknown as ReactMouseEvent);
        }
      }}
      style={{
        position: 'absolute',
        top: props.top,
        left: '50%',
        transform: 'translateX(-50%)',
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        gap: 4,
        padding: ITEM_PADDING,
        borderRadius: 4,
        background: selected ? 'rgba(47, 111, 237, 0.16)' : undefined,
        opacity: props.dragged ? 0.45 : 1,
        touchAction: props.onPointerDown ? 'none' : undefined,
      }}
    >
      <div
        ref={host}
        style={{
          width: THUMB_WIDTH,
          height: pictureHeight,
          background: '#fff',
          boxShadow: current ? '0 0 0 2px #2f6fed' : '0 0 0 1px rgba(0, 0, 0, 0.15)',
        }}
      />
      <span style={{ fontSize: 12, lineHeight: '16px', color: current ? '#2f6fed' : '#555' }}>
        {index + 1}
      </span>
    </div>
  );
});
