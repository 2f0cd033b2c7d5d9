// The in-place editor: a text box over the selected unit, in the unit's size and colour, covering
// the text it replaces and turned with the page, so that it runs along the text. It grows with its
// text (measured in the box's own font, which need not be the PDF's) rather than clipping it.
// Its undo and redo keys step through the edit's own history, which outlives the box (a draft
// keeps it), rather than the text area's, which starts empty with every box.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { UnitFrame } from './pageGeometry';

interface Props {
  frame: UnitFrame;
  fontPx: number;
  color: number;
  text: string;
  onChange: (text: string) => void;
  onStep: (step: 'undo' | 'redo') => void;
}

const LINE_HEIGHT = 1.2;
// Room for the caret and the box's border and padding.
const SLACK = 12;

function cssColor(packed: number): string {
  const rgb = Number.isInteger(packed) && packed >= 0 ? packed & 0xffffff : 0;
  return `#${rgb.toString(16).padStart(6, '0')}`;
}

// The width of the longest line as the text area draws it.
function textWidth(area: HTMLTextAreaElement, lines: string[]): number {
  const context = document.createElement('canvas').getContext('2d');
  if (!context) return 0;
  const style = getComputedStyle(area);
  context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
  return Math.max(0, ...lines.map((line) => context.measureText(line).width));
}

// The history step a key asks for in the editor, if any.
export function historyStepOf(event: {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}): 'undo' | 'redo' | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  const key = event.key.toLowerCase();
  if (key === 'z') return event.shiftKey ? 'redo' : 'undo';
  return key === 'y' && !event.shiftKey ? 'redo' : null;
}

export function TextEditorBox({ frame, fontPx, color, text, onChange, onStep }: Props) {
  const area = useRef<HTMLTextAreaElement | null>(null);
  const [measured, setMeasured] = useState(0);
  const lines = text.split('\n');
  const size = Math.max(6, fontPx);

  useEffect(() => {
    area.current?.focus({ preventScroll: true });
  }, []);
  useLayoutEffect(() => {
    if (area.current) setMeasured(textWidth(area.current, lines));
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the lines are the text's
  }, [text, size]);

  return (
    <textarea
      ref={area}
      className="TextEditorBox"
      data-text-editor=""
      value={text}
      spellCheck={false}
      onChange={(event) => onChange(event.target.value)}
      onKeyDown={(event) => {
        const step = historyStepOf(event);
        if (!step) return;
        event.preventDefault();
        onStep(step);
      }}
      onClick={(event) => event.stopPropagation()}
      onMouseDown={(event) => event.stopPropagation()}
      style={{
        position: 'absolute',
        left: frame.left,
        top: frame.top,
        transform: `rotate(${frame.turn}deg) translate(-2px, -2px)`,
        transformOrigin: '0 0',
        width: Math.max(frame.width + 4, measured + SLACK, 48),
        height: Math.max(frame.height + 4, lines.length * size * LINE_HEIGHT + 6),
        fontSize: size,
        // The font chosen for the edit, when the page view names one (see App).
        fontFamily: 'var(--wendle-editing-font, inherit)',
        lineHeight: LINE_HEIGHT,
        color: cssColor(color),
        padding: 1,
        margin: 0,
        overflow: 'hidden',
        zIndex: 3,
        pointerEvents: 'auto',
        boxSizing: 'border-box',
        whiteSpace: 'pre',
      }}
    />
  );
}
