// The tooltips of the controls that carry a "data-tip": drawn by the page rather than by the
// desktop (whose tooltips sit at the pointer, over the buttons beside it), shown after a short
// rest of the pointer and placed by tooltipPlace.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { tooltipPlace } from './tooltipPlace';

const SHOW_AFTER_MS = 500;

interface Shown {
  text: string;
  control: HTMLElement;
}

function tipped(target: EventTarget | null): HTMLElement | null {
  return target instanceof Element ? target.closest<HTMLElement>('[data-tip]') : null;
}

export function TooltipLayer() {
  const [shown, setShown] = useState<Shown | null>(null);
  const tip = useRef<HTMLDivElement | null>(null);

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const hide = () => {
      clearTimeout(timer);
      setShown(null);
    };
    const onOver = (event: PointerEvent) => {
      const control = tipped(event.target);
      if (!control) return;
      clearTimeout(timer);
      timer = setTimeout(() => {
        const text = control.dataset.tip ?? '';
        if (control.isConnected && text !== '') setShown({ text, control });
      }, SHOW_AFTER_MS);
    };
    const onOut = (event: PointerEvent) => {
      if (tipped(event.target) && tipped(event.target) !== tipped(event.relatedTarget)) hide();
    };
    document.addEventListener('pointerover', onOver);
    document.addEventListener('pointerout', onOut);
    document.addEventListener('pointerdown', hide, true);
    document.addEventListener('keydown', hide, true);
    document.addEventListener('scroll', hide, true);
    return () => {
      hide();
      document.removeEventListener('pointerover', onOver);
      document.removeEventListener('pointerout', onOut);
      document.removeEventListener('pointerdown', hide, true);
      document.removeEventListener('keydown', hide, true);
      document.removeEventListener('scroll', hide, true);
    };
  }, []);

  useLayoutEffect(() => {
    const element = tip.current;
    if (!shown || !element) return;
    const box = shown.control.getBoundingClientRect();
    const place = tooltipPlace(
      box,
      { width: element.offsetWidth, height: element.offsetHeight },
      { width: window.innerWidth, height: window.innerHeight },
    );
    element.style.left = `${place.left}px`;
    element.style.top = `${place.top}px`;
  }, [shown]);

  if (!shown) return null;
  return (
    <div ref={tip} className="tooltip" role="tooltip" data-tooltip>
      {shown.text}
    </div>
  );
}
