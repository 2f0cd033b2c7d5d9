// Zooming from the keyboard (+ and -, Ctrl with =, - and 0) and with Ctrl+wheel over the pages. A
// touchpad's many small wheel events add up to one step per notch of a mouse wheel.
import { useEffect, useRef } from 'react';
import type { RefObject } from 'react';
import { zoomForKey, zoomForWheel } from './zoom';
import type { Zoom } from './zoom';

const WHEEL_NOTCH = 60;

function isTextInput(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  const tag = target.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || target.isContentEditable;
}

export function useZoomInput(
  scroller: RefObject<HTMLElement | null>,
  scale: number,
  onZoomChange: (zoom: Zoom) => void,
) {
  const latest = useRef({ scale, onZoomChange });
  latest.current = { scale, onZoomChange };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const ctrl = event.ctrlKey || event.metaKey;
      if (event.altKey || (!ctrl && isTextInput(event.target))) return;
      const zoom = zoomForKey(event.key, ctrl, latest.current.scale);
      if (!zoom) return;
      event.preventDefault();
      latest.current.onZoomChange(zoom);
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  useEffect(() => {
    const target = scroller.current;
    if (!target) return;
    let pending = 0;
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey) return;
      event.preventDefault();
      const delta = event.deltaMode === 0 ? event.deltaY : event.deltaY * WHEEL_NOTCH;
      pending += delta;
      if (Math.abs(pending) < WHEEL_NOTCH) return;
      const zoom = zoomForWheel(pending, latest.current.scale);
      pending = 0;
      if (zoom) latest.current.onZoomChange(zoom);
    };
    target.addEventListener('wheel', onWheel, { passive: false });
    return () => target.removeEventListener('wheel', onWheel);
  }, [scroller]);
}
