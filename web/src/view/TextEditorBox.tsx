// The in-place editor: a text box over the selected unit, covering the text it replaces and turned
// with the page, in which what is typed looks like the text around it. It draws in the unit's own
// font (the document's program when the web view can load it, else the nearest installed look
// stretched to the unit's width), at the unit's size, its first line's baseline on the unit's,
// unless the user chose a font for the edit, which is then shown as it will be written. A program
// whose space has no width (a TeX subset's) has the look's space drawn for it, so that the line
// shows its spaces and keeps its width. It keeps
// to the unit's lines and to the text's right margin: longer text scrolls within the box rather
// than covering the next line or the margin.
// Its undo and redo keys step through the edit's own history, which outlives the box (a draft
// keeps it), rather than the text area's, which starts empty with every box.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { loadWebFont } from '../shared/webFonts';
import { cssColor, editorBackground } from './editorColors';
import type { UnitFrame } from './pageGeometry';
import { missingSpaceWidth, programDrawsText, unitFontStack, widthStretch } from './unitFont';
import type { MeasureText, UnitFontLook } from './unitFont';

interface Props {
  frame: UnitFrame;
  fontPx: number;
  color: number;
  text: string;
  // The unit as the page shows it: its text, its font's look and program, where its first
  // baseline lies below the frame's top, and how wide the box may grow (to the text's margin).
  unitText: string;
  look: UnitFontLook;
  programId: string | null;
  baselinePx: number | null;
  maxWidthPx: number;
  onChange: (text: string) => void;
  onStep: (step: 'undo' | 'redo') => void;
}

// Room for the caret after the last letter.
const CARET = 2;

let measuring: CanvasRenderingContext2D | null = null;

const measure: MeasureText = (font, text) => {
  measuring ??= document.createElement('canvas').getContext('2d');
  if (!measuring) return 0;
  measuring.font = font;
  return measuring.measureText(text).width;
};

// The widest line of `text` in `font`, each space `spaceGap` wider than the font draws it.
function longestLine(font: string, text: string, spaceGap: number): number {
  const width = (line: string) =>
    measure(font, line) + spaceGap * line.split(' ').length - spaceGap;
  return Math.max(0, ...text.split('\n').map(width));
}

// Where the first baseline falls below the top of a line box `lineHeight` high in `font`.
function baselineInLine(font: string, lineHeight: number): number {
  measuring ??= document.createElement('canvas').getContext('2d');
  if (!measuring) return lineHeight * 0.8;
  measuring.font = font;
  const metrics = measuring.measureText('Hg');
  const ascent = metrics.fontBoundingBoxAscent || metrics.actualBoundingBoxAscent;
  const descent = metrics.fontBoundingBoxDescent || metrics.actualBoundingBoxDescent;
  return (lineHeight - (ascent + descent)) / 2 + ascent;
}

interface Layout {
  width: number; // the drawn text's width before the stretch, CSS pixels
  stretch: number;
  shift: number; // how far the text moves down so that the baselines meet
  spaceGap: number; // how much wider a space is drawn than the font draws it
}

// The program of `programId` loaded as a web font, or null while it loads and when it cannot be
// (the web view refuses it, or its cmap does not reach the unit's characters).
function useProgramFamily(programId: string | null, unitText: string, fontPrefix: string) {
  const [family, setFamily] = useState<string | null>(null);
  useEffect(() => {
    setFamily(null);
    if (!programId) return;
    let current = true;
    void loadWebFont(programId).then((loaded) => {
      if (!current || !loaded) return;
      setFamily(programDrawsText(measure, fontPrefix, loaded, unitText) ? loaded : null);
    });
    return () => {
      current = false;
    };
  }, [programId, unitText, fontPrefix]);
  return family;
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

export function TextEditorBox(props: Props) {
  const { frame, fontPx, color, text, unitText, look, baselinePx, maxWidthPx } = props;
  const area = useRef<HTMLTextAreaElement | null>(null);
  const size = Math.max(6, fontPx);
  const weight = look.bold ? 700 : 400;
  const slant = look.italic ? 'italic' : 'normal';
  const fontPrefix = `${slant} ${weight} ${size}px`;
  const programFamily = useProgramFamily(props.programId, unitText, fontPrefix);
  const ownStack = unitFontStack(look, programFamily);
  const lookStack = unitFontStack(look, null);
  const unitLines = Math.max(1, unitText.split('\n').length);
  const lineHeight = Math.max(size, frame.height / unitLines);
  const [layout, setLayout] = useState<Layout>({ width: 0, stretch: 1, shift: 0, spaceGap: 0 });

  useEffect(() => {
    area.current?.focus({ preventScroll: true });
  }, []);
  useLayoutEffect(() => {
    const element = area.current;
    if (!element) return;
    const style = getComputedStyle(element);
    const font = `${fontPrefix} ${style.fontFamily}`;
    // A font the user chose is shown at its own width; the unit's own font keeps the unit's.
    const ownFont = style.getPropertyValue('--wendle-editing-font').trim() === '';
    const spaceGap =
      ownFont && programFamily
        ? missingSpaceWidth(measure, fontPrefix, programFamily, lookStack)
        : 0;
    const stretch = ownFont ? widthStretch(longestLine(font, unitText, spaceGap), frame.width) : 1;
    const shift = baselinePx === null ? 0 : baselinePx - baselineInLine(font, lineHeight);
    setLayout({ width: longestLine(font, text, spaceGap), stretch, shift, spaceGap });
  }, [
    text,
    unitText,
    fontPrefix,
    ownStack,
    programFamily,
    lookStack,
    frame.width,
    baselinePx,
    lineHeight,
  ]);

  // The baselines meet by moving the text, not the box, which stays on the unit's lines: down by
  // padding above the text, or up by a shorter line (when the box's font stands taller).
  const padTop = Math.max(0, layout.shift);
  const textLine = Math.max(size * 0.5, lineHeight + 2 * Math.min(0, layout.shift));
  const shownWidth = Math.min(
    Math.max(frame.width, layout.width * layout.stretch + CARET),
    Math.max(maxWidthPx, frame.width),
  );
  return (
    <textarea
      ref={area}
      className="TextEditorBox"
      data-text-editor=""
      data-text-font={programFamily ? 'program' : 'look'}
      data-text-stretch={layout.stretch.toFixed(3)}
      value={text}
      spellCheck={false}
      wrap="off"
      onChange={(event) => props.onChange(event.target.value)}
      onKeyDown={(event) => {
        const step = historyStepOf(event);
        if (!step) return;
        event.preventDefault();
        props.onStep(step);
      }}
      onClick={(event) => event.stopPropagation()}
      onMouseDown={(event) => event.stopPropagation()}
      style={{
        position: 'absolute',
        left: frame.left,
        top: frame.top,
        transform: `rotate(${frame.turn}deg) scaleX(${layout.stretch})`,
        transformOrigin: '0 0',
        width: shownWidth / layout.stretch,
        height: text.split('\n').length * lineHeight - padTop,
        fontSize: size,
        fontWeight: weight,
        fontStyle: slant,
        // The font chosen for the edit, when the page view names one (see DocumentPages).
        fontFamily: `var(--wendle-editing-font, ${ownStack})`,
        lineHeight: `${textLine}px`,
        wordSpacing: layout.spaceGap > 0 ? `${layout.spaceGap}px` : undefined,
        color: cssColor(color),
        background: editorBackground(color),
        padding: `${padTop}px 0 0 0`,
        margin: 0,
        border: 'none',
        overflow: 'hidden',
        zIndex: 3,
        pointerEvents: 'auto',
        boxSizing: 'content-box',
        whiteSpace: 'pre',
      }}
    />
  );
}
