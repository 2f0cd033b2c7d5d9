// What the analysis found: how many marks, the pages it could not read, the list of marks with
// choosing all or none, and the marks not read yet.
import { RemovalCandidate } from './RemovalCandidate';
import { removable, type Analysis } from './removalState';
import type { RemovalFlow } from './useRemovalWorkspace';

interface Props {
  flow: RemovalFlow;
  analysis: Analysis;
  onGoToPage: (pageIndex: number) => void;
}

export function RemovalCandidates({ flow, analysis, onGoToPage }: Props) {
  const { state, locked, dispatch } = flow;
  const { candidates, chosen } = state;
  const judgments = new Map(state.setup.advice?.reviews.map((r) => [r.candidateId, r]) ?? []);
  const removableCount = candidates.filter((c) => removable(state, c)).length;
  const { coverage } = analysis;
  return (
    <section className="wm-section" data-removal-total={analysis.total}>
      <div className="removal-summary">
        <span>
          {analysis.total === 0 ? '没有发现水印。' : `发现 ${analysis.total} 处可能的水印`}
        </span>
        {removableCount > 0 && (
          <button
            type="button"
            className="removal-link"
            data-action="removal-choose-all"
            disabled={locked}
            onClick={() => dispatch({ type: 'all-chosen', on: chosen.size < removableCount })}
          >
            {chosen.size < removableCount ? '全选' : '全不选'}
          </button>
        )}
      </div>
      {!coverage.complete && (
        <p className="wm-note warn">
          部分页面未能分析
          {coverage.failedPages.length > 0 &&
            `（第 ${coverage.failedPages.map((p) => p + 1).join('、')} 页）`}
          ，这些页面上的水印不会被去除。
        </p>
      )}
      <ul className="removal-list">
        {candidates.map((c) => (
          <RemovalCandidate
            key={c.candidateId}
            flow={flow}
            candidate={c}
            review={judgments.get(c.candidateId)}
            onGoToPage={onGoToPage}
          />
        ))}
      </ul>
      {analysis.nextOffset !== null && (
        <button
          type="button"
          className="button"
          data-action="removal-more"
          disabled={locked}
          onClick={() => void flow.steps.loadMore()}
        >
          显示更多
        </button>
      )}
    </section>
  );
}
