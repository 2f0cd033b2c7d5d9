// Marks like a sample: the chosen marks made into a sample, confirmed, and the marks found like
// it chosen along with them.
import { sampleIds, type SimilarMode } from './removalState';
import type { RemovalFlow } from './useRemovalWorkspace';

const SIMILAR_MODES: readonly (readonly [SimilarMode, string])[] = [
  ['exact', '内容相同'],
  ['dynamic', '内容可变'],
];

export function RemovalSimilarStep({ flow }: { flow: RemovalFlow }) {
  const { state, locked, busy, steps, dispatch } = flow;
  const { draft, search } = state;
  const samples = sampleIds(state);
  return (
    <section className="wm-section">
      <div className="wm-row">
        <span className="wm-label">相似</span>
        <div className="wm-control">
          <select
            className="wm-select"
            aria-label="相似的判断方式"
            value={state.setup.similarMode}
            disabled={locked || draft !== null}
            onChange={(e) => {
              const mode = SIMILAR_MODES.find(([value]) => value === e.target.value);
              if (mode) dispatch({ type: 'similar-mode', mode: mode[0] });
            }}
          >
            {SIMILAR_MODES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
          <button
            type="button"
            className="button"
            data-action="removal-sample"
            disabled={locked || samples.length === 0 || draft !== null}
            onClick={() => void steps.prepareSample()}
          >
            以所选为样本
          </button>
        </div>
      </div>
      {draft && (
        <div className="removal-draft" data-removal-draft={draft.draftId}>
          <p className="wm-note">
            样本由 {draft.sourceCount ?? draft.members.length} 个对象组成
            {draft.members.some((m) => m.text) &&
              `：${draft.members
                .flatMap((m) => (m.text ? [`“${m.text}”`] : []))
                .slice(0, 3)
                .join('、')}`}
          </p>
          <div className="wm-actions">
            <button
              type="button"
              className="button"
              data-action="removal-sample-drop"
              disabled={busy}
              onClick={() => dispatch({ type: 'drafted', draft: null })}
            >
              取消
            </button>
            <button
              type="button"
              className="button primary"
              data-action="removal-find-similar"
              disabled={busy}
              onClick={() => void steps.findSimilar()}
            >
              确认并查找相似
            </button>
          </div>
        </div>
      )}
      {search && (
        <p className="wm-note" data-removal-similar={search.total}>
          找到 {search.total} 处相似的水印，已选中其中可去除的。
          {search.nextOffset !== null && (
            <button
              type="button"
              className="removal-link"
              data-action="removal-more-similar"
              disabled={locked}
              onClick={() => void steps.loadMoreSimilar()}
            >
              显示更多
            </button>
          )}
        </p>
      )}
    </section>
  );
}
