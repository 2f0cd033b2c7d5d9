// The document's earlier conversations, listed when the list is opened, and one deleted (the
// conversation on screen then reloads, as it is gone).
import { useCallback, useState } from 'react';
import { invoke } from '../bridge/bridge';
import { errorMessage } from '../errors/messages';
import { readAgentConversationList, readDone, type AgentConversationEntry } from './agentReplies';

export function useConversationList(sessionId: string, onDeletedCurrent: (id: string) => void) {
  const [shown, setShown] = useState(false);
  const [conversations, setConversations] = useState<AgentConversationEntry[] | null>(null);
  const [error, setError] = useState<string | null>(null);

  const list = useCallback(() => {
    setError(null);
    invoke('editor_agent_manage', readAgentConversationList, {
      sessionId,
      action: 'list',
    }).then(setConversations, (e: unknown) => setError(errorMessage(e)));
  }, [sessionId]);

  const remove = (conversationId: string) => {
    invoke('editor_agent_manage', readDone('deleted'), {
      sessionId,
      action: 'delete',
      itemId: conversationId,
    }).then(
      () => {
        list();
        onDeletedCurrent(conversationId);
      },
      (e: unknown) => setError(errorMessage(e)),
    );
  };

  const toggle = () => {
    if (!shown) list();
    setShown(!shown);
  };

  return { shown, setShown, conversations, error, toggle, remove };
}

export type ConversationList = ReturnType<typeof useConversationList>;
