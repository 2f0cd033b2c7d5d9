// Where a tooltip goes: under the control it names, so that it never lies over the controls of
// the control's own row (the toolbar's buttons beside it); above it only when the window has no
// room below; and kept inside the window sideways.
export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

const GAP = 6;
const MARGIN = 4;

export function tooltipPlace(
  control: Box,
  tip: { width: number; height: number },
  view: { width: number; height: number },
): { left: number; top: number } {
  const below = control.top + control.height + GAP;
  const top =
    below + tip.height <= view.height ? below : Math.max(0, control.top - GAP - tip.height);
  const centred = control.left + control.width / 2 - tip.width / 2;
  const left = Math.max(MARGIN, Math.min(centred, view.width - MARGIN - tip.width));
  return { left, top };
}
