// The outcome of the model call: how the AI judged the candidates, what the call cost, and the
// choice of the marks it judged to be watermarks.
import { judgedWatermarks, type AiCallResult } from './aiReplies';
import type { AiAssistFlow } from './useAiAssist';

interface Props {
  flow: AiAssistFlow;
  result: AiCallResult;
  reveal: (step: HTMLElement | null) => void;
  onChoose: (candidateIds: string[]) => void;
}

export function AiResultStep({ flow, result, reveal, onChoose }: Props) {
  const { advice } = flow;
  const reviews = advice?.reviews ?? [];
  const count = (judgment: string) => reviews.filter((r) => r.judgment === judgment).length;
  const watermarkIds = advice ? judgedWatermarks(advice) : [];
  return (
    <div ref={reveal} className="ai-step" data-ai-result={advice ? reviews.length : 'none'}>
      {advice ? (
        <p className="wm-note">
          AI 判断 {count('watermark')} 处为水印、{count('not_watermark')} 处不是、
          {count('uncertain')} 处不确定
          {advice.unreviewedIds.length > 0 &&
            `，${advice.unreviewedIds.length} 处未判断（请自行确认）`}
          {advice.discoveries.length > 0 &&
            `，另指出 ${advice.discoveries.length} 处可能遗漏的区域`}
          {advice.callsUsed !== null &&
            advice.maxCalls !== null &&
            `；本计划已调用 ${advice.callsUsed}/${advice.maxCalls} 次`}
          。
        </p>
      ) : (
        <p className="wm-note">AI 没有给出建议。</p>
      )}
      <p className="wm-note">
        {result.cached
          ? '沿用了此前的建议，未再次计费。'
          : result.usage
            ? `本次用量 ${result.usage.totalTokens} 个词元。`
            : '本次调用已计费。'}
        AI 建议仅供参考，去除哪些由您决定。
      </p>
      {watermarkIds.length > 0 && (
        <div className="wm-actions">
          <button
            type="button"
            className="button"
            data-action="ai-choose"
            disabled={flow.locked}
            onClick={() => onChoose(watermarkIds)}
          >
            选中 AI 判断为水印的（{watermarkIds.length}）
          </button>
        </div>
      )}
    </div>
  );
}
