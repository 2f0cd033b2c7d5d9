// One mark the analysis found: its choice for removal, where it is, what the AI judged of it, and
// keeping it (or that the engine protects it).
import type { Judgment, Review } from '../ai/aiReplies';
import type { Candidate } from './removalReplies';
import { removable } from './removalState';
import type { RemovalFlow } from './useRemovalWorkspace';

const KIND_TEXT: Readonly<Record<string, string>> = { text: '文字', image: '图片', path: '图形' };

function candidateText(candidate: Candidate): string {
  const kind = KIND_TEXT[candidate.kind] ?? '对象';
  const shown = candidate.contentPreview?.trim();
  return shown ? `${kind}“${shown}”` : kind;
}

const JUDGMENT_TEXT: Readonly<Record<Judgment, string>> = {
  watermark: 'AI：水印',
  not_watermark: 'AI：非水印',
  uncertain: 'AI：不确定',
};

interface Props {
  flow: RemovalFlow;
  candidate: Candidate;
  review: Review | undefined;
  onGoToPage: (pageIndex: number) => void;
}

export function RemovalCandidate({ flow, candidate: c, review, onGoToPage }: Props) {
  const { state, locked } = flow;
  const isKept = state.kept.has(c.candidateId);
  const isChosen = state.chosen.has(c.candidateId);
  return (
    <li
      className={isChosen ? 'removal-item chosen' : 'removal-item'}
      data-candidate={c.candidateId}
    >
      <input
        type="checkbox"
        aria-label={`去除第 ${c.pageIndex + 1} 页的${candidateText(c)}`}
        checked={isChosen}
        disabled={locked || !removable(state, c)}
        onChange={() => flow.dispatch({ type: 'choice-toggled', candidateId: c.candidateId })}
      />
      <button
        type="button"
        className="removal-item-text"
        title={candidateText(c)}
        onClick={() => onGoToPage(c.pageIndex)}
      >
        <span className="removal-item-page">第 {c.pageIndex + 1} 页</span>
        {candidateText(c)}
      </button>
      {review && (
        <span
          className={`removal-judgment ${review.judgment}`}
          data-ai-judgment={review.judgment}
          title={review.reason}
        >
          {JUDGMENT_TEXT[review.judgment]}
        </span>
      )}
      {c.removalBlocked && !isKept ? (
        <span className="removal-badge">受保护</span>
      ) : (
        <button
          type="button"
          className={isKept ? 'removal-keep active' : 'removal-keep'}
          aria-pressed={isKept}
          data-action="removal-keep"
          disabled={locked}
          onClick={() => void flow.steps.keep(c.candidateId)}
        >
          {isKept ? '已保留' : '保留'}
        </button>
      )}
    </li>
  );
}
