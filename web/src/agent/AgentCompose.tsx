// Asking: the model the question goes to, the question (Enter sends, Shift+Enter starts a new
// line), and sending it or stopping the run under way.
import { Send, Square } from 'lucide-react';
import type { KeyboardEvent } from 'react';
import type { useAgentChat } from './useAgentChat';
import type { useAgentModels } from './useAgentModels';

interface Props {
  chat: ReturnType<typeof useAgentChat>;
  models: ReturnType<typeof useAgentModels>;
  signedIn: boolean;
  question: string;
  onQuestion: (text: string) => void;
  onSend: () => void;
}

export function AgentCompose({ chat, models, signedIn, question, onQuestion, onSend }: Props) {
  const pending = chat.state.pending;
  const canAsk = question.trim() !== '' && !pending;
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    // A composing input method keeps its Enter.
    if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      onSend();
    }
  };
  return (
    <div className="agent-compose">
      <select
        className="agent-model"
        data-agent-model
        aria-label="模型"
        value={models.chosen ?? ''}
        disabled={models.models.length === 0}
        onChange={(e) => models.choose(Number(e.target.value))}
      >
        {models.models.length === 0 && (
          <option value="">{signedIn ? '无可用模型' : '登录后可选择模型'}</option>
        )}
        {models.models.map((m) => (
          <option key={m.id} value={m.id}>
            {m.model}
          </option>
        ))}
      </select>
      <div className="agent-input-row">
        <textarea
          className="agent-input"
          data-agent-question
          aria-label="问题"
          placeholder="输入问题，Enter 发送"
          rows={3}
          value={question}
          onChange={(e) => onQuestion(e.target.value)}
          onKeyDown={onKeyDown}
        />
        {pending ? (
          <button
            type="button"
            className="button agent-send"
            data-action="agent-stop"
            aria-label="停止"
            title="停止"
            disabled={pending.cancelAsked}
            onClick={chat.stop}
          >
            <Square size={14} />
          </button>
        ) : (
          <button
            type="button"
            className="button primary agent-send"
            data-action="agent-send"
            aria-label="发送"
            title="发送（Enter）"
            disabled={!canAsk}
            onClick={onSend}
          >
            <Send size={14} />
          </button>
        )}
      </div>
    </div>
  );
}
