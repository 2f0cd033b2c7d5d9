// The page view's controls for the toolbar: previous and next page, the page number with the page
// count, zoom out and in, a zoom choice (fixed percentages, fit width, fit page) and the two fit
// buttons.
import { useEffect, useState } from 'react';
import { ChevronDown, ChevronUp, Maximize, MoveHorizontal, ZoomIn, ZoomOut } from 'lucide-react';
import { ControlButton } from './ControlButton';
import { pageIndexOfInput } from './pageNumber';
import { ZOOM_STEPS, percentText, zoomIn, zoomOut } from './zoom';
import type { Zoom } from './zoom';

export interface ViewControlsProps {
  zoom: Zoom;
  onZoomChange: (z: Zoom) => void;
  currentPage: number; // 0-based
  pageCount: number;
  onGoToPage: (i: number) => void;
}

const ICON = { size: 16, strokeWidth: 1.75 };

// The zoom choice's value: a fit mode, a step of the ladder, or 'current' for any other scale.
function choiceOf(zoom: Zoom): string {
  if (zoom.mode !== 'custom') return zoom.mode;
  return ZOOM_STEPS.includes(zoom.scale) ? String(zoom.scale) : 'current';
}

export function ViewControls(props: ViewControlsProps) {
  const { zoom, onZoomChange, currentPage, pageCount, onGoToPage } = props;
  // What the user is typing into the page number, until Enter or leaving the field.
  const [typed, setTyped] = useState<string | null>(null);
  useEffect(() => setTyped(null), [currentPage]);

  const goTo = (text: string) => {
    const index = pageIndexOfInput(text, pageCount);
    if (index !== null) onGoToPage(index);
    setTyped(null);
  };
  const choose = (value: string) => {
    if (value === 'fit-width' || value === 'fit-page') {
      onZoomChange({ mode: value, scale: zoom.scale });
    } else if (value !== 'current') {
      onZoomChange({ mode: 'custom', scale: Number(value) });
    }
  };
  const choice = choiceOf(zoom);

  return (
    <div className="ViewControls" role="group" aria-label="视图">
      <ControlButton
        label="上一页"
        disabled={currentPage <= 0}
        onClick={() => onGoToPage(currentPage - 1)}
      >
        <ChevronUp {...ICON} />
      </ControlButton>
      <ControlButton
        label="下一页"
        disabled={currentPage >= pageCount - 1}
        onClick={() => onGoToPage(currentPage + 1)}
      >
        <ChevronDown {...ICON} />
      </ControlButton>
      <input
        className="ViewControls-page"
        aria-label="页码"
        inputMode="numeric"
        size={4}
        value={typed ?? (pageCount > 0 ? String(currentPage + 1) : '')}
        onChange={(event) => setTyped(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') goTo(event.currentTarget.value);
          if (event.key === 'Escape') setTyped(null);
        }}
        onBlur={() => setTyped(null)}
      />
      <span className="ViewControls-count" data-page-count={pageCount}>
        / {pageCount}
      </span>
      <span className="ViewControls-separator" aria-hidden="true" />
      <ControlButton
        label="缩小"
        onClick={() => onZoomChange({ mode: 'custom', scale: zoomOut(zoom.scale) })}
      >
        <ZoomOut {...ICON} />
      </ControlButton>
      <select
        className="ViewControls-zoom"
        aria-label="缩放"
        value={choice}
        onChange={(event) => choose(event.target.value)}
      >
        {choice === 'current' && <option value="current">{percentText(zoom.scale)}</option>}
        <option value="fit-width">适合宽度</option>
        <option value="fit-page">适合页面</option>
        {ZOOM_STEPS.map((step) => (
          <option key={step} value={String(step)}>
            {percentText(step)}
          </option>
        ))}
      </select>
      <ControlButton
        label="放大"
        onClick={() => onZoomChange({ mode: 'custom', scale: zoomIn(zoom.scale) })}
      >
        <ZoomIn {...ICON} />
      </ControlButton>
      <ControlButton
        label="适合宽度"
        pressed={zoom.mode === 'fit-width'}
        onClick={() => onZoomChange({ mode: 'fit-width', scale: zoom.scale })}
      >
        <MoveHorizontal {...ICON} />
      </ControlButton>
      <ControlButton
        label="适合页面"
        pressed={zoom.mode === 'fit-page'}
        onClick={() => onZoomChange({ mode: 'fit-page', scale: zoom.scale })}
      >
        <Maximize {...ICON} />
      </ControlButton>
    </div>
  );
}
