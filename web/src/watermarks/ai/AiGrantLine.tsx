// The call handed to the agent: where it stands, a withdrawal while the agent may still use it,
// and, once the agent is done, the advice it got.
import type { GrantStatus } from './aiReplies';
import type { AiAssistFlow } from './useAiAssist';

const GRANT_TEXT: Readonly<Record<GrantStatus['state'], string>> = {
  pending: '等待助手在下一次对话中使用',
  assigned: '助手已接手，等待调用模型',
  sending: '助手正在调用模型',
  complete: '助手已完成调用',
  failed: '助手调用模型失败',
  revoked: '已撤销',
  expired: '已过期，未被使用',
};

interface Props {
  flow: AiAssistFlow;
  grant: GrantStatus;
  reveal: (step: HTMLElement | null) => void;
}

export function AiGrantLine({ flow, grant, reveal }: Props) {
  const { live } = flow;
  const state = grant.revoked ? 'revoked' : grant.state;
  return (
    <div ref={reveal} className="ai-step ai-line" data-ai-grant-state={state}>
      <span className="wm-note">
        助手授权：{GRANT_TEXT[state]}
        {live?.state === 'pending' && `（${live.expiresInSeconds} 秒内有效）`}
      </span>
      {live ? (
        <button
          type="button"
          className="button"
          data-action="ai-grant-revoke"
          disabled={flow.busy}
          onClick={() => void flow.steps.withdraw()}
        >
          撤销
        </button>
      ) : (
        grant.state === 'complete' &&
        !grant.revoked && (
          <button
            type="button"
            className="button"
            data-action="ai-grant-result"
            disabled={flow.locked}
            onClick={() => void flow.steps.send()}
          >
            查看建议
          </button>
        )
      )}
    </div>
  );
}
