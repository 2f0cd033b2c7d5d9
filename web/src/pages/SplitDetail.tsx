// What the chosen way of splitting needs: where the files start, how many pages or how many
// megabytes each, or the bookmark level; and what stands in the way.
import type { SplitFlow } from './useSplit';

interface Props {
  flow: SplitFlow;
  pageCount: number;
  selected: number[];
}

export function SplitDetail({ flow, pageCount, selected }: Props) {
  const { state, bookmarkLevels, chosen, dispatch } = flow;
  const { mode, pagesPerFile, megabytes, levels, level } = state;
  return (
    <div className="split-detail">
      {mode === 'boundaries' && (
        <p className="dialog-text">
          将在第 {selected.map((i) => i + 1).join('、')} 页之后开始新文件（最后一页除外）。
        </p>
      )}
      {mode === 'fixed_count' && (
        <label className="split-field">
          每个文件
          <input
            type="number"
            min={1}
            max={Math.max(1, pageCount - 1)}
            step={1}
            value={pagesPerFile}
            onChange={(e) => dispatch({ type: 'pages-per-file', count: Number(e.target.value) })}
          />
          页
        </label>
      )}
      {mode === 'bookmarks' && (
        <label className="split-field">
          书签级别
          <select
            value={level ?? ''}
            onChange={(e) => dispatch({ type: 'level', level: Number(e.target.value) })}
            data-split-level
          >
            {bookmarkLevels.map((l) => (
              <option key={l.level} value={l.level}>
                第 {l.level} 级（{l.outputCount} 个文件）
              </option>
            ))}
          </select>
        </label>
      )}
      {mode === 'bookmarks' && level !== null && (
        <p className="dialog-text">
          预计生成 {bookmarkLevels.find((l) => l.level === level)?.outputCount ?? 0} 个文件。
        </p>
      )}
      {mode === 'target_size' && (
        <label className="split-field">
          每个文件约
          <input
            type="number"
            min={0.01}
            max={2048}
            step={0.1}
            value={megabytes}
            onChange={(e) => dispatch({ type: 'megabytes', megabytes: Number(e.target.value) })}
          />
          MB
        </label>
      )}
      {levels.state === 'reading' && <p className="dialog-note">正在读取书签…</p>}
      {levels.state === 'failed' && <p className="dialog-note">读取书签失败，无法按书签拆分。</p>}
      {'problem' in chosen && <p className="dialog-note error">{chosen.problem}</p>}
    </div>
  );
}
