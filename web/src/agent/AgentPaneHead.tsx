// The head of the agent pane: its title, the list of earlier conversations, a new conversation,
// and closing the pane.
import { History, MessageSquarePlus, X } from 'lucide-react';
import type { useAgentChat } from './useAgentChat';
import type { ConversationList } from './useConversationList';

interface Props {
  chat: ReturnType<typeof useAgentChat>;
  list: ConversationList;
  onClose: () => void;
}

export function AgentPaneHead({ chat, list, onClose }: Props) {
  const pending = chat.state.pending;
  return (
    <div className="pane-head">
      <h2 className="pane-title">智能助手</h2>
      <div className="agent-head-actions">
        <button
          type="button"
          className={list.shown ? 'panel__icon-button active' : 'panel__icon-button'}
          data-action="agent-conversations"
          aria-label="历史对话"
          aria-pressed={list.shown}
          title="历史对话"
          onClick={list.toggle}
        >
          <History size={15} strokeWidth={1.75} />
        </button>
        <button
          type="button"
          className="panel__icon-button"
          data-action="agent-new"
          aria-label="新对话"
          title="新对话"
          disabled={pending !== null}
          onClick={() => {
            list.setShown(false);
            chat.startNew();
          }}
        >
          <MessageSquarePlus size={15} strokeWidth={1.75} />
        </button>
        <button
          type="button"
          className="panel__icon-button"
          data-action="agent-close"
          aria-label="关闭智能助手"
          title="关闭"
          onClick={onClose}
        >
          <X size={15} strokeWidth={1.75} />
        </button>
      </div>
    </div>
  );
}
