// From the page model's coordinates to the CSS pixels of a page as shown. The page model speaks of
// the unrotated page, origin at its top left, y growing downward, in the units of its width and
// height; the page is shown turned clockwise by its rotation and scaled to the view's size.

export interface ModelPage {
  width: number; // unrotated
  height: number; // unrotated
  rotation: number; // degrees, clockwise
}

export interface ViewSize {
  width: number; // CSS pixels of the page as shown (rotation applied)
  height: number;
}

export interface ViewRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

// A quarter turn count 0..3 of any rotation in degrees (negative and beyond 360 allowed).
export function quarterTurns(rotation: number): number {
  const turns = Math.round((Number.isFinite(rotation) ? rotation : 0) / 90) % 4;
  return (turns + 4) % 4;
}

// The page's size as shown, in its own units: width and height swap on a quarter turn.
export function shownSize(page: ModelPage): { width: number; height: number } {
  return quarterTurns(page.rotation) % 2 === 1
    ? { width: page.height, height: page.width }
    : { width: page.width, height: page.height };
}

export function pointToView(
  x: number,
  y: number,
  page: ModelPage,
  view: ViewSize,
): [number, number] {
  const { width: w, height: h } = page;
  let turned: [number, number];
  switch (quarterTurns(page.rotation)) {
    case 1:
      turned = [h - y, x];
      break;
    case 2:
      turned = [w - x, h - y];
      break;
    case 3:
      turned = [y, w - x];
      break;
    default:
      turned = [x, y];
  }
  const shown = shownSize(page);
  return [(turned[0] * view.width) / shown.width, (turned[1] * view.height) / shown.height];
}

// A box [x0, y0, x1, y1] of the page model as a rectangle on the shown page. The corners may come
// in either order; a page without a size maps nothing.
export function boxToView(
  box: readonly [number, number, number, number],
  page: ModelPage,
  view: ViewSize,
): ViewRect | null {
  if (!(page.width > 0 && page.height > 0) || !box.every(Number.isFinite)) return null;
  const [ax, ay] = pointToView(box[0], box[1], page, view);
  const [bx, by] = pointToView(box[2], box[3], page, view);
  return {
    left: Math.min(ax, bx),
    top: Math.min(ay, by),
    width: Math.abs(bx - ax),
    height: Math.abs(by - ay),
  };
}

// CSS pixels per page unit on the shown page (the scale a font size in points is drawn at).
export function unitScale(page: ModelPage, view: ViewSize): number {
  const shown = shownSize(page);
  return shown.width > 0 ? view.width / shown.width : 0;
}

// A box of the page model as it lies on the shown page, unturned: where its top-left corner lands,
// its size in CSS pixels before the turn, and the turn (clockwise degrees) that lays it over the
// text. What is drawn in it with this turn about its corner runs along the text.
export interface UnitFrame {
  left: number;
  top: number;
  width: number;
  height: number;
  turn: number;
}

export function unitFrame(
  box: readonly [number, number, number, number],
  page: ModelPage,
  view: ViewSize,
): UnitFrame | null {
  if (!(page.width > 0 && page.height > 0) || !box.every(Number.isFinite)) return null;
  const [left, top] = pointToView(Math.min(box[0], box[2]), Math.min(box[1], box[3]), page, view);
  const scale = unitScale(page, view);
  return {
    left,
    top,
    width: Math.abs(box[2] - box[0]) * scale,
    height: Math.abs(box[3] - box[1]) * scale,
    turn: quarterTurns(page.rotation) * 90,
  };
}
