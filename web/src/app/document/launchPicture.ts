// The shell shows its own picture of the launch file's page 1, where this page draws it, until
// this page has drawn that page itself: once the first page is drawn and on screen (two frames
// after it was marked drawn), the shell is told, and its picture goes. Until then the shell is
// also told where the page view lies whenever its box changes (a bar above the pages moves them
// down), so that a picture placed for another layout goes at once rather than lie over the page
// off its place.
import { useEffect, type RefObject } from 'react';
import { invoke } from '../../bridge/bridge';
import { readNull } from '../../bridge/replyReader';
import { OPENING_MARK_PREFIX } from '../../pdf/openingMarks';

export const LAUNCH_PICTURE_DONE = 'launch_picture_done';
export const LAUNCH_PICTURE_LAYOUT = 'launch_picture_layout';
const FIRST_PAGE_DRAWN = `${OPENING_MARK_PREFIX}page1-drawn`;

// Whether this page has drawn page 1 itself: the shell's picture is then going or gone.
function pageOneDrawn(): boolean {
  return performance.getEntriesByName(FIRST_PAGE_DRAWN).length > 0;
}

function afterItIsOnScreen(then: () => void): void {
  requestAnimationFrame(() => requestAnimationFrame(then));
}

// A shell that shows no picture answers all the same; one that cannot be reached has none.
function tellShell(command: string, args?: Record<string, unknown>): void {
  invoke(command, readNull, args).catch(() => undefined);
}

export function handOverLaunchPicture(): void {
  if (typeof PerformanceObserver === 'undefined') return;
  const observer = new PerformanceObserver((entries) => {
    if (entries.getEntriesByName(FIRST_PAGE_DRAWN).length === 0) return;
    observer.disconnect();
    afterItIsOnScreen(() => tellShell(LAUNCH_PICTURE_DONE));
  });
  observer.observe({ type: 'mark', buffered: true });
}

// Where the page view's box lies in the window, in CSS pixels: page 1 is drawn at its top, and the
// shell compares it with the layout its picture was placed for.
function pageViewCorner(element: Element): Record<string, number> {
  const box = element.getBoundingClientRect();
  return { left: box.left, top: box.top };
}

// Tells the shell where the page view lies when it is first laid out and whenever its box changes
// (a bar above it takes from its height), until the front end has drawn page 1 itself.
export function useLaunchPictureLayout(pageView: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const element = pageView.current;
    if (!element || pageOneDrawn() || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => {
      if (pageOneDrawn()) {
        observer.disconnect();
        return;
      }
      tellShell(LAUNCH_PICTURE_LAYOUT, pageViewCorner(element));
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [pageView]);
}
