// A scrolling list that draws only its rows in view (rowWindow.ts): the scroller to attach, the
// rows to draw, and the scroll that brings the chosen row into view whenever it changes.
import { useEffect, useRef, useState } from 'react';
import { useElementSize } from '../view/useElementSize';
import { rowWindow, scrollToShow } from './rowWindow';

interface RowWindowOptions {
  rows: number;
  rowHeight: number;
  // The row chosen, kept in view.
  chosen: number | null;
  // A change starts the list at its top again (another search's rows).
  start: unknown;
}

export function useRowWindow({ rows, rowHeight, chosen, start }: RowWindowOptions) {
  const scroller = useRef<HTMLDivElement | null>(null);
  const size = useElementSize(scroller);
  const [top, setTop] = useState(0);

  useEffect(() => {
    if (scroller.current) scroller.current.scrollTop = 0;
    setTop(0);
  }, [start]);

  useEffect(() => {
    const view = scroller.current;
    if (!view || chosen === null) return;
    const to = scrollToShow(chosen, view.scrollTop, view.clientHeight, rowHeight);
    if (to !== null) view.scrollTop = to;
  }, [start, chosen, rowHeight]);

  return {
    scroller,
    ...rowWindow(top, size?.height ?? 0, rows, rowHeight),
    onScroll: (e: { currentTarget: HTMLElement }) => setTop(e.currentTarget.scrollTop),
  };
}
