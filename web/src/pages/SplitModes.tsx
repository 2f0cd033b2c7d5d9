// The ways of splitting, one chosen; by bookmarks only where the document has them.
import type { SplitMode } from './pageOutput';
import type { SplitFlow } from './useSplit';

const MODES: { mode: SplitMode; label: string }[] = [
  { mode: 'boundaries', label: '在所选页面之后拆分' },
  { mode: 'every_page', label: '每页一个文件' },
  { mode: 'fixed_count', label: '按固定页数' },
  { mode: 'bookmarks', label: '按书签' },
  { mode: 'target_size', label: '按文件大小' },
];

export function SplitModes({ flow }: { flow: SplitFlow }) {
  const { state, bookmarkLevels, dispatch } = flow;
  const { mode, busy } = state;
  return (
    <fieldset className="split-modes">
      {MODES.map((m) => {
        const noBookmarks = m.mode === 'bookmarks' && bookmarkLevels.length === 0;
        return (
          <label key={m.mode} className="split-mode">
            <input
              type="radio"
              name="split-mode"
              value={m.mode}
              data-split-mode={m.mode}
              checked={mode === m.mode}
              disabled={busy || noBookmarks}
              onChange={() => dispatch({ type: 'mode', mode: m.mode })}
            />
            {m.label}
          </label>
        );
      })}
    </fieldset>
  );
}
