// One turn of the conversation: the user's question, or the agent's answer in Markdown with the
// documents it built, each to look through and save.
import type { ChatTurn } from './agentChat';
import { AgentDocumentCard } from './AgentDocumentCard';
import { AgentMarkdown } from './AgentMarkdown';

export function AgentTurn(props: {
  turn: ChatTurn;
  sessionId: string;
  ensureSignedIn: () => Promise<boolean>;
  onOpenLink: (url: string) => void;
}) {
  const { turn } = props;
  const result = turn.result;
  const documents =
    result?.kind === 'extract'
      ? [result.document]
      : result?.kind === 'task'
        ? result.documents
        : [];
  return (
    <div className={`agent-turn ${turn.role}`} data-agent-turn={turn.role}>
      {turn.role === 'user' ? (
        <div className="agent-question">{turn.content}</div>
      ) : (
        <AgentMarkdown text={turn.content} onOpenLink={props.onOpenLink} />
      )}
      {documents.map((d) => (
        <AgentDocumentCard
          key={d.outputId}
          sessionId={props.sessionId}
          document={d}
          ensureSignedIn={props.ensureSignedIn}
        />
      ))}
    </div>
  );
}
