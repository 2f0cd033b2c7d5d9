// The agent pane, in the place of the side panel while it is open: a conversation with the AI
// agent about the open document. The user picks a model, asks, and reads the answer as it is
// written; answers are Markdown, their links open in the browser; an answer that built a PDF
// shows it to look through and save. Earlier conversations of the document can be reopened or
// deleted, and a new one started. Asking needs an account: signed out, the sign-in comes first.
import { X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { invoke } from '../bridge/bridge';
import { readNull } from '../bridge/replyReader';
import type { OpenDocument } from '../documents/types';
import { errorMessage } from '../errors/messages';
import { AgentCompose } from './AgentCompose';
import { AgentConversationList } from './AgentConversationList';
import { AgentMessages } from './AgentMessages';
import { AgentPaneHead } from './AgentPaneHead';
import { useAgentChat, type AgentSelection } from './useAgentChat';
import { useAgentModels } from './useAgentModels';
import { useConversationList } from './useConversationList';
import './agent.css';

export interface AgentPaneProps {
  doc: OpenDocument;
  currentPage: number;
  selectedUnitId: string | null;
  signedIn: boolean;
  // Signs in when signed out; false when the user gave up.
  ensureSignedIn: () => Promise<boolean>;
  onClose: () => void;
}

export function AgentPane(props: AgentPaneProps) {
  const { doc } = props;
  const chat = useAgentChat(doc.sessionId);
  const models = useAgentModels(props.signedIn);
  const { state } = chat;
  const list = useConversationList(doc.sessionId, (deleted) => {
    if (deleted === state.conversationId) chat.reload();
  });
  const [question, setQuestion] = useState('');
  const [linkError, setLinkError] = useState<unknown>(null);
  const end = useRef<HTMLDivElement | null>(null);

  // The newest turn, and the text of the run as it grows, stay in sight.
  const pending = state.pending;
  useEffect(() => {
    end.current?.scrollIntoView({ block: 'end' });
  }, [state.turns.length, pending?.text]);

  // A question that failed goes back into the box, unless the user has typed another.
  useEffect(() => {
    const returned = state.returned;
    if (returned) setQuestion((q) => (q === '' ? returned.question : q));
  }, [state.returned]);

  const openLink = (url: string) => {
    setLinkError(null);
    invoke('editor_agent_open_link', readNull, { url }).catch(setLinkError);
  };

  const send = async () => {
    const text = question;
    if (text.trim() === '' || state.pending) return;
    if (!(await props.ensureSignedIn())) return;
    // Signed out, the list could not be had: it is asked for again now.
    const configId = models.chosen ?? (await models.load());
    if (configId === null) return;
    const selection: AgentSelection | null = props.selectedUnitId
      ? { page: props.currentPage + 1, unitId: props.selectedUnitId, revision: doc.revisionId }
      : null;
    if (chat.ask(text, configId, selection)) setQuestion('');
  };

  const error = state.error ?? linkError ?? (models.models.length === 0 ? models.error : null);
  return (
    <aside className="sidepanel agent-pane" aria-label="智能助手" data-agent-pane>
      <AgentPaneHead chat={chat} list={list} onClose={props.onClose} />
      {list.shown ? (
        <AgentConversationList chat={chat} list={list} />
      ) : (
        <AgentMessages
          chat={chat}
          sessionId={doc.sessionId}
          ensureSignedIn={props.ensureSignedIn}
          onOpenLink={openLink}
          end={end}
        />
      )}
      {error !== null && (
        <div className="agent-error" role="alert" data-agent-error>
          <span>{errorMessage(error)}</span>
          <button
            type="button"
            className="panel__icon-button"
            aria-label="关闭提示"
            onClick={() => {
              chat.dismissError();
              setLinkError(null);
              if (models.models.length === 0) void models.load();
            }}
          >
            <X size={13} />
          </button>
        </div>
      )}
      <AgentCompose
        chat={chat}
        models={models}
        signedIn={props.signedIn}
        question={question}
        onQuestion={setQuestion}
        onSend={() => void send()}
      />
    </aside>
  );
}
