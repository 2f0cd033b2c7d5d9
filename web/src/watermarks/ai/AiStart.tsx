// The AI help before it is used: what it does and what it costs, and the button that starts it.
import { errorMessage } from '../../errors/messages';
import type { AiAssistFlow } from './useAiAssist';

export function AiStart({ flow }: { flow: AiAssistFlow }) {
  return (
    <section className="wm-section" data-ai-assist="off">
      <div className="ai-head">
        <span className="wm-label">AI 辅助</span>
        <button
          type="button"
          className="button"
          data-action="ai-start"
          disabled={flow.locked}
          onClick={() => void flow.steps.start()}
        >
          使用 AI 辅助判断
        </button>
      </div>
      <p className="wm-note">AI 可判断候选是否为水印，按次计费，发送前需要您确认费用。</p>
      {flow.error !== null && <p className="wm-note error">{errorMessage(flow.error)}</p>}
    </section>
  );
}
