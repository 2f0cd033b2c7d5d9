// Hands the arrow and page keys to the page view when nothing else takes them (see scrollKeys).
import { useEffect, type RefObject } from 'react';
import { scrollStepOf } from './scrollKeys';
import { isDialogOpen } from './useShortcuts';

function scrolls(element: Element): boolean {
  const overflow = getComputedStyle(element).overflowY;
  return (
    (overflow === 'auto' || overflow === 'scroll') && element.scrollHeight > element.clientHeight
  );
}

// The first scrolling element at or under `root`, nearest first: the page view's own scroller.
function scrollerIn(root: HTMLElement): HTMLElement | null {
  const queue: Element[] = [root];
  for (let element = queue.shift(); element; element = queue.shift()) {
    if (element instanceof HTMLElement && scrolls(element)) return element;
    queue.push(...Array.from(element.children));
  }
  return null;
}

// Whether the key belongs where the focus is: a field that types or chooses, or something that
// scrolls of its own (a list in a panel, the page view itself).
function keptByFocus(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement) || target === document.body) return false;
  if (target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName))
    return true;
  for (let element: HTMLElement | null = target; element; element = element.parentElement) {
    if (element !== document.body && scrolls(element)) return true;
  }
  return false;
}

export function useScrollKeys(container: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || isDialogOpen() || keptByFocus(event.target)) return;
      const root = container.current;
      const scroller = root ? scrollerIn(root) : null;
      if (!scroller) return;
      const step = scrollStepOf(event, scroller.clientHeight);
      if (!step) return;
      event.preventDefault();
      scroller.scrollBy({ top: step.top, left: step.left });
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [container]);
}
