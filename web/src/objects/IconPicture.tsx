// An icon of the catalogue drawn from its paths, in the colour of the text around it.
import type { IconDrawing } from './pageObjects';

export function IconPicture({ drawing }: { drawing: IconDrawing }) {
  return (
    <svg viewBox="0 0 1 1" aria-hidden>
      {drawing.paths.map((path, i) => (
        <path
          key={i}
          d={path.d}
          fill={path.fill ? 'currentColor' : 'none'}
          fillRule={path.evenOdd ? 'evenodd' : 'nonzero'}
          stroke={path.stroke ? 'currentColor' : 'none'}
          strokeWidth={path.strokeWidth}
          strokeLinecap="round"
          strokeLinejoin="round"
        />
      ))}
    </svg>
  );
}
