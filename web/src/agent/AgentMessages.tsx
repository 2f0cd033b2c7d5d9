// The conversation on screen: its turns, and the run under way with its text as it is written.
import { Loader2 } from 'lucide-react';
import type { MutableRefObject } from 'react';
import type { PendingRun } from './agentChat';
import { AgentTurn } from './AgentTurn';
import type { useAgentChat } from './useAgentChat';

function runStatus(run: PendingRun): string {
  if (run.cancelAsked) return '正在停止…';
  if (run.runId === null) return '正在连接智能助手…';
  return run.text === '' ? '正在阅读文档…' : '正在回答…';
}

interface Props {
  chat: ReturnType<typeof useAgentChat>;
  sessionId: string;
  ensureSignedIn: () => Promise<boolean>;
  onOpenLink: (url: string) => void;
  // The foot of the conversation, which the pane keeps in sight.
  end: MutableRefObject<HTMLDivElement | null>;
}

export function AgentMessages({ chat, sessionId, ensureSignedIn, onOpenLink, end }: Props) {
  const { state } = chat;
  const pending = state.pending;
  return (
    <div
      className="agent-messages"
      data-agent-messages
      data-agent-turns={state.turns.length}
      data-agent-conversation-id={state.conversationId ?? ''}
      data-agent-busy={pending !== null}
    >
      {state.turns.length === 0 && !pending && (
        <p className="agent-note">向智能助手提问关于这份文档的问题，例如“总结第 1 页”。</p>
      )}
      {state.turns.map((turn) => (
        <AgentTurn
          key={turn.key}
          turn={turn}
          sessionId={sessionId}
          ensureSignedIn={ensureSignedIn}
          onOpenLink={onOpenLink}
        />
      ))}
      {pending && (
        <div className="agent-turn assistant" data-agent-run={pending.runId ?? ''}>
          <div className="agent-run-status" data-agent-run-status>
            <Loader2 size={13} className="spin" aria-hidden />
            {runStatus(pending)}
          </div>
          {pending.text !== '' && (
            <div className="agent-run-text" data-agent-run-text>
              {pending.text}
            </div>
          )}
        </div>
      )}
      <div ref={end} />
    </div>
  );
}
