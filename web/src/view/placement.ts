// Asking the user for a place on a page: a panel hands the page view a request, the user clicks a
// page (a box of the request's size is centred there) or drags a box, and the panel hears the
// page and the box in the page model's coordinates (the unrotated page, origin at its top left,
// y downward). The page view turns what the pointer did into those coordinates here.
import type { PdfRect } from '../bridge/pdfRect';
import { quarterTurns, shownSize, type ModelPage, type ViewSize } from './pageGeometry';

export interface Placement {
  pageIndex: number;
  rect: PdfRect;
}

export interface PlacementRequest {
  // What the user is asked, shown over the page view.
  prompt: string;
  // The box a click places, in page units: [width, height].
  size: [number, number];
  onPlaced: (place: Placement) => void;
  // The user gave the question up (Escape, or the cancel button).
  onCancel: () => void;
}

// A point of the shown page (CSS pixels from its top left) in the page model's coordinates: the
// inverse of pointToView.
export function pointFromView(
  vx: number,
  vy: number,
  page: ModelPage,
  view: ViewSize,
): [number, number] {
  const shown = shownSize(page);
  const sx = view.width > 0 ? (vx * shown.width) / view.width : 0;
  const sy = view.height > 0 ? (vy * shown.height) / view.height : 0;
  const { width: w, height: h } = page;
  switch (quarterTurns(page.rotation)) {
    case 1:
      return [sy, h - sx];
    case 2:
      return [w - sx, h - sy];
    case 3:
      return [w - sy, sx];
    default:
      return [sx, sy];
  }
}

// The box of `size` centred at `point`, moved inside the page where it would stick out (and cut
// to the page where it is larger).
export function boxAround(
  point: [number, number],
  size: [number, number],
  page: ModelPage,
): PdfRect {
  const width = Math.min(size[0], page.width);
  const height = Math.min(size[1], page.height);
  const x0 = Math.min(Math.max(point[0] - width / 2, 0), page.width - width);
  const y0 = Math.min(Math.max(point[1] - height / 2, 0), page.height - height);
  return [x0, y0, x0 + width, y0 + height];
}

// The box between two corners a drag went from and to, inside the page; none when the drag was
// too small to mean a box (a click).
export function boxBetween(
  from: [number, number],
  to: [number, number],
  page: ModelPage,
  smallest = 4,
): PdfRect | null {
  const clampX = (x: number) => Math.min(Math.max(x, 0), page.width);
  const clampY = (y: number) => Math.min(Math.max(y, 0), page.height);
  const x0 = clampX(Math.min(from[0], to[0]));
  const x1 = clampX(Math.max(from[0], to[0]));
  const y0 = clampY(Math.min(from[1], to[1]));
  const y1 = clampY(Math.max(from[1], to[1]));
  if (x1 - x0 < smallest || y1 - y0 < smallest) return null;
  return [x0, y0, x1, y1];
}
