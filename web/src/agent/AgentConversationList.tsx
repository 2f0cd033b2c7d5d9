// The document's earlier conversations: each opened or deleted, the one on screen marked.
import { Trash2 } from 'lucide-react';
import type { useAgentChat } from './useAgentChat';
import type { ConversationList } from './useConversationList';

interface Props {
  chat: ReturnType<typeof useAgentChat>;
  list: ConversationList;
}

export function AgentConversationList({ chat, list }: Props) {
  const pending = chat.state.pending;
  return (
    <div className="agent-list" data-agent-conversation-list>
      {list.error && <p className="agent-note error">{list.error}</p>}
      {list.conversations === null && !list.error && <p className="agent-note">正在加载…</p>}
      {list.conversations?.length === 0 && <p className="agent-note">还没有历史对话</p>}
      <ul className="agent-list-items">
        {list.conversations?.map((c) => (
          <li
            key={c.conversationId}
            className={
              c.conversationId === chat.state.conversationId
                ? 'agent-list-item current'
                : 'agent-list-item'
            }
            data-agent-conversation={c.conversationId}
          >
            <button
              type="button"
              className="agent-list-open"
              disabled={pending !== null}
              title={c.title || '未命名对话'}
              onClick={() => {
                list.setShown(false);
                chat.open(c.conversationId);
              }}
            >
              <span className="agent-list-title">{c.title || '未命名对话'}</span>
              {c.updatedAt !== null && (
                <span className="agent-list-time">
                  {new Date(c.updatedAt * 1000).toLocaleString('zh-CN', { hour12: false })}
                </span>
              )}
            </button>
            <button
              type="button"
              className="panel__icon-button"
              data-action="agent-conversation-delete"
              aria-label="删除对话"
              title="删除对话"
              disabled={pending !== null}
              onClick={() => list.remove(c.conversationId)}
            >
              <Trash2 size={14} strokeWidth={1.75} />
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
