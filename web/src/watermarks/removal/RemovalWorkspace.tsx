// Finding and removing watermarks: the engine analyses the chosen pages for marks, the user
// keeps some and chooses others (or has marks like a chosen sample found), the engine prepares
// the document without the chosen marks, which the page view shows, and the user applies it (a
// commit of the document) or drops it. Every step names the ids and revisions the step before
// it issued; the engine refuses a step whose revisions no longer hold. Each step is a component
// of its own over the flow of useRemovalWorkspace.
import { AiAssist, PLAN_PAGE_LIMIT } from '../ai/AiAssist';
import { PreviewFooter } from '../shared/PreviewFooter';
import { RemovalAnalysisStep } from './RemovalAnalysisStep';
import { RemovalCandidates } from './RemovalCandidates';
import { RemovalSimilarStep } from './RemovalSimilarStep';
import { useRemovalWorkspace, type RemovalWorkspaceProps } from './useRemovalWorkspace';
import './removal.css';

export function RemovalWorkspace(props: RemovalWorkspaceProps) {
  const flow = useRemovalWorkspace(props);
  const { state, shown, busy, locked, steps } = flow;
  const { analysis, candidates, chosen } = state;
  const found = analysis !== null && analysis.total > 0;
  return (
    <div className="wm-tool" data-watermark-removal>
      <div className="wm-body">
        <RemovalAnalysisStep flow={flow} />
        {analysis && (
          <RemovalCandidates flow={flow} analysis={analysis} onGoToPage={props.onGoToPage} />
        )}
        {found && <RemovalSimilarStep flow={flow} />}
        {found && (
          <AiAssist
            sessionId={props.doc.sessionId}
            call={props.call}
            analysis={analysis}
            pages={[...new Set(candidates.map((c) => c.pageIndex))]
              .sort((a, b) => a - b)
              .slice(0, PLAN_PAGE_LIMIT)}
            locked={locked}
            ensureSignedIn={props.ensureSignedIn}
            onAdvice={flow.onAdvice}
            onChoose={(ids) => flow.dispatch({ type: 'chosen', candidateIds: ids })}
          />
        )}
      </div>
      <PreviewFooter
        tool="removal"
        error={flow.error}
        shown={
          shown && {
            previewId: shown.previewId,
            text: `页面中显示的是去除 ${shown.targetCount ?? chosen.size} 处水印后的预览${
              shown.verificationStatus === 'pass_with_warning' ? '，检查发现以下问题：' : '。'
            }`,
            warnings: shown.issues,
          }
        }
        busy={busy}
        previewAction="removal-prepare"
        previewLabel={chosen.size > 0 ? `预览去除（${chosen.size} 处）` : '预览去除'}
        previewDisabled={locked || chosen.size === 0}
        onPreview={() => void steps.prepareRemoval()}
        onApply={() => void steps.apply()}
        onDiscard={steps.discard}
      />
    </div>
  );
}
