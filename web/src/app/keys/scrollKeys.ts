// The arrow and page keys scroll the pages from anywhere in the window: what has the focus (a
// toolbar button, a tab, nothing at all) need not be the page view, as long as it is nothing that
// types or scrolls of its own.

export interface ScrollStep {
  top: number;
  left: number;
}

// One arrow press moves this far; a page key moves the view's height less a line of overlap.
export const LINE_STEP = 40;

export interface ScrollKeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

export function scrollStepOf(event: ScrollKeyPress, viewHeight: number): ScrollStep | null {
  if (event.ctrlKey || event.metaKey || event.altKey) return null;
  const page = Math.max(LINE_STEP, viewHeight - LINE_STEP);
  switch (event.key) {
    case 'ArrowDown':
      return { top: LINE_STEP, left: 0 };
    case 'ArrowUp':
      return { top: -LINE_STEP, left: 0 };
    case 'ArrowRight':
      return { top: 0, left: LINE_STEP };
    case 'ArrowLeft':
      return { top: 0, left: -LINE_STEP };
    case 'PageDown':
      return { top: page, left: 0 };
    case 'PageUp':
      return { top: -page, left: 0 };
    default:
      return null;
  }
}
