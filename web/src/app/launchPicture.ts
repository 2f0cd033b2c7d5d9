// The shell shows its own picture of the launch file's page 1, where this page draws it, until
// this page has drawn that page itself: once the first page is drawn and on screen (two frames
// after it was marked drawn), the shell is told, and its picture goes.
import { invoke } from '../bridge/bridge';
import { readNull } from '../bridge/replyReader';
import { OPENING_MARK_PREFIX } from '../pdf/openingMarks';

export const LAUNCH_PICTURE_DONE = 'launch_picture_done';
const FIRST_PAGE_DRAWN = `${OPENING_MARK_PREFIX}page1-drawn`;

function afterItIsOnScreen(then: () => void): void {
  requestAnimationFrame(() => requestAnimationFrame(then));
}

export function handOverLaunchPicture(): void {
  if (typeof PerformanceObserver === 'undefined') return;
  const observer = new PerformanceObserver((entries) => {
    if (entries.getEntriesByName(FIRST_PAGE_DRAWN).length === 0) return;
    observer.disconnect();
    afterItIsOnScreen(() => {
      // A shell that shows no picture answers all the same; one that cannot be reached has none.
      invoke(LAUNCH_PICTURE_DONE, readNull).catch(() => undefined);
    });
  });
  observer.observe({ type: 'mark', buffered: true });
}
