// Which pages of the column are near the view.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { RefObject } from 'react';

// Pages within this distance of the view (a share of its height) are drawn ahead of scrolling.
const NEAR_MARGIN = '60% 0px';

// The pages near the view, from one IntersectionObserver over the column.
export function useNearPages(scroller: RefObject<HTMLDivElement | null>) {
  const [near, setNear] = useState<number[]>([]);
  const elements = useRef(new Map<number, HTMLElement>());
  const observer = useRef<IntersectionObserver | null>(null);
  useEffect(() => {
    const seen = new Set<number>();
    const io = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          const index = Number((entry.target as HTMLElement).dataset.pageIndex);
          if (entry.isIntersecting) seen.add(index);
          else seen.delete(index);
        }
        setNear([...seen].sort((a, b) => a - b));
      },
      { root: scroller.current, rootMargin: NEAR_MARGIN },
    );
    observer.current = io;
    elements.current.forEach((element) => io.observe(element));
    return () => {
      io.disconnect();
      observer.current = null;
    };
  }, [scroller]);
  const register = useCallback((index: number, element: HTMLElement | null) => {
    const old = elements.current.get(index);
    if (old && old !== element) observer.current?.unobserve(old);
    if (element) {
      elements.current.set(index, element);
      observer.current?.observe(element);
    } else {
      elements.current.delete(index);
    }
  }, []);
  return { near, register };
}
