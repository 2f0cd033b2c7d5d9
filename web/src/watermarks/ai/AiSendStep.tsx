// Sending: what the prepared material holds, the user's consent to send it, and the call made
// here or handed to the agent's next chat.
import type { Manifest } from './aiReplies';
import { sendOutlook } from './sendOutlook';
import type { AiAssistFlow } from './useAiAssist';

interface Props {
  flow: AiAssistFlow;
  manifest: Manifest;
  reveal: (step: HTMLElement | null) => void;
}

export function AiSendStep({ flow, manifest, reveal }: Props) {
  const { state, locked, dispatch } = flow;
  const outlook = sendOutlook(manifest);
  return (
    <div ref={reveal} className="ai-step" data-ai-step="send" data-ai-plan={manifest.planId}>
      <p className="wm-note">
        准备的材料含 {manifest.candidateCount ?? '—'} 个候选
        {manifest.imageCount !== null && manifest.imageCount > 0
          ? `、${manifest.imageCount} 张页面图片`
          : ''}
        {manifest.callsUsed !== null &&
          manifest.maxCalls !== null &&
          `，已调用 ${manifest.callsUsed}/${manifest.maxCalls} 次`}
        。
      </p>
      <p className="wm-note" data-ai-outlook>
        {outlook.will}
      </p>
      {outlook.warning && <p className="wm-note warn">{outlook.warning}</p>}
      <label className="wm-check ai-confirm">
        <input
          type="checkbox"
          data-ai-field="send-confirmed"
          checked={state.sendConfirmed}
          disabled={locked}
          onChange={(e) => dispatch({ type: 'send-confirmed', confirmed: e.target.checked })}
        />
        确认发送以上材料，费用从已授权的预算中支付
      </label>
      <div className="wm-actions">
        <button
          type="button"
          className="button"
          data-action="ai-grant"
          disabled={locked || !state.sendConfirmed || flow.live !== null}
          onClick={() => void flow.steps.delegate()}
        >
          交给助手
        </button>
        <button
          type="button"
          className="button primary"
          data-action="ai-send"
          disabled={locked || !state.sendConfirmed}
          onClick={() => void flow.steps.send()}
        >
          发送给 AI
        </button>
      </div>
    </div>
  );
}
