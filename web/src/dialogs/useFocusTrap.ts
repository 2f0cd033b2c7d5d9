// Keeps the keyboard inside an open dialog: the dialog takes the focus when it opens, Tab and
// Shift+Tab go round its own controls rather than on to the toolbar and thumbnails behind it, a
// focus that lands outside it (a click behind the backdrop) comes back, and when it closes the
// focus goes back where it was. With one dialog over another, the topmost one holds the focus.
import { useLayoutEffect, useState, type RefObject } from 'react';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), ' +
  'textarea:not([disabled]), summary, [tabindex]:not([tabindex="-1"])';

function topmostDialog(): Element | null {
  const open = document.querySelectorAll('[role="dialog"][aria-modal="true"]');
  return open[open.length - 1] ?? null;
}

function focusables(card: HTMLElement): HTMLElement[] {
  return [...card.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (e) => e.getClientRects().length > 0,
  );
}

// The control Tab (or Shift+Tab) moves to from `at` among `count` controls: round from the last
// to the first and back; from outside them (-1) to the first, or the last going back.
export function nextFocusIndex(count: number, at: number, backwards: boolean): number {
  if (count === 0) return -1;
  if (at < 0) return backwards ? count - 1 : 0;
  return (at + (backwards ? count - 1 : 1)) % count;
}

export function useFocusTrap(card: RefObject<HTMLElement | null>) {
  // Where the focus was as the dialog opened, taken before a control of the dialog takes it.
  const [before] = useState(() =>
    document.activeElement instanceof HTMLElement ? document.activeElement : null,
  );
  // From the commit on, before the dialog is painted: keys pressed as soon as it shows reach it.
  useLayoutEffect(() => {
    const dialog = card.current;
    if (!dialog) return;
    if (!dialog.contains(document.activeElement)) (focusables(dialog)[0] ?? dialog).focus();

    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Tab' || topmostDialog() !== dialog) return;
      const controls = focusables(dialog);
      const at = controls.indexOf(document.activeElement as HTMLElement);
      event.preventDefault();
      (controls[nextFocusIndex(controls.length, at, event.shiftKey)] ?? dialog).focus();
    };
    const onFocus = (event: FocusEvent) => {
      if (topmostDialog() !== dialog || dialog.contains(event.target as Node)) return;
      (focusables(dialog)[0] ?? dialog).focus();
    };
    window.addEventListener('keydown', onKey);
    document.addEventListener('focusin', onFocus);
    return () => {
      window.removeEventListener('keydown', onKey);
      document.removeEventListener('focusin', onFocus);
      if (before?.isConnected) before.focus();
    };
  }, [card, before]);
}
