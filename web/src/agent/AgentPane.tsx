// The agent pane, in the place of the side panel while it is open: a conversation with the AI
// agent about the open document. The user picks a model, asks, and reads the answer as it is
// written; answers are Markdown, their links open in the browser; an answer that built a PDF
// shows it to look through and save. Earlier conversations of the document can be reopened or
// deleted, and a new one started. Asking needs an account: signed out, the sign-in comes first.
import { History, Loader2, MessageSquarePlus, Send, Square, Trash2, X } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { invoke } from '../bridge/bridge';
import { readNull } from '../bridge/replyReader';
import type { OpenDocument } from '../documents/types';
import { errorMessage } from '../errors/messages';
import type { ChatTurn, PendingRun } from './agentChat';
import { AgentDocumentCard } from './AgentDocumentCard';
import { AgentMarkdown } from './AgentMarkdown';
import {
  readAgentConversationList,
  readAgentModels,
  readDone,
  type AgentConversationEntry,
  type AgentModel,
} from './agentReplies';
import { useAgentChat, type AgentSelection } from './useAgentChat';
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

// The model kept across a new list: the one chosen if the list still has it, else the first.
export function keptModel(models: readonly AgentModel[], chosen: number | null): number | null {
  if (chosen !== null && models.some((m) => m.id === chosen)) return chosen;
  return models[0]?.id ?? null;
}

function useAgentModels(signedIn: boolean) {
  const [models, setModels] = useState<AgentModel[]>([]);
  const [chosen, setChosen] = useState<number | null>(null);
  const [error, setError] = useState<unknown>(null);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  // Answers the model the next question goes to, or null when there is none to use.
  const chosenNow = useRef<number | null>(null);
  const load = useCallback(async (): Promise<number | null> => {
    try {
      const list = await invoke('editor_agent_models', readAgentModels);
      const kept = keptModel(list, chosenNow.current);
      chosenNow.current = kept;
      if (live.current) {
        setModels(list);
        setError(null);
        setChosen(kept);
      }
      return kept;
    } catch (e) {
      if (live.current) setError(e);
      return null;
    }
  }, []);
  const choose = useCallback((id: number) => {
    chosenNow.current = id;
    setChosen(id);
  }, []);
  // Signing in changes the models the account may use; signed out there are none to ask for
  // (the question's sign-in asks for them afterwards).
  useEffect(() => {
    if (signedIn) void load();
  }, [load, signedIn]);
  return { models, chosen, choose, error, load };
}

function runStatus(run: PendingRun): string {
  if (run.cancelAsked) return '正在停止…';
  if (run.runId === null) return '正在连接智能助手…';
  return run.text === '' ? '正在阅读文档…' : '正在回答…';
}

export function AgentPane(props: AgentPaneProps) {
  const { doc } = props;
  const chat = useAgentChat(doc.sessionId);
  const models = useAgentModels(props.signedIn);
  const [question, setQuestion] = useState('');
  const [listShown, setListShown] = useState(false);
  const [conversations, setConversations] = useState<AgentConversationEntry[] | null>(null);
  const [listError, setListError] = useState<string | null>(null);
  const [linkError, setLinkError] = useState<unknown>(null);
  const end = useRef<HTMLDivElement | null>(null);
  const { state } = chat;
  const pending = state.pending;

  // The newest turn, and the text of the run as it grows, stay in sight.
  useEffect(() => {
    end.current?.scrollIntoView({ block: 'end' });
  }, [state.turns.length, pending?.text]);

  // A question that failed goes back into the box, unless the user has typed another.
  useEffect(() => {
    const returned = state.returned;
    if (returned) setQuestion((q) => (q === '' ? returned.question : q));
  }, [state.returned]);

  const listConversations = useCallback(() => {
    setListError(null);
    invoke('editor_agent_manage', readAgentConversationList, {
      sessionId: doc.sessionId,
      action: 'list',
    }).then(setConversations, (e: unknown) => setListError(errorMessage(e)));
  }, [doc.sessionId]);

  const deleteConversation = (conversationId: string) => {
    invoke('editor_agent_manage', readDone('deleted'), {
      sessionId: doc.sessionId,
      action: 'delete',
      itemId: conversationId,
    }).then(
      () => {
        listConversations();
        if (conversationId === state.conversationId) chat.reload();
      },
      (e: unknown) => setListError(errorMessage(e)),
    );
  };

  const openLink = (url: string) => {
    setLinkError(null);
    invoke('editor_agent_open_link', readNull, { url }).catch(setLinkError);
  };

  const send = async () => {
    const text = question;
    if (text.trim() === '' || pending) return;
    if (!(await props.ensureSignedIn())) return;
    // Signed out, the list could not be had: it is asked for again now.
    const configId = models.chosen ?? (await models.load());
    if (configId === null) return;
    const selection: AgentSelection | null = props.selectedUnitId
      ? { page: props.currentPage + 1, unitId: props.selectedUnitId, revision: doc.revisionId }
      : null;
    if (chat.ask(text, configId, selection)) setQuestion('');
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    // Enter sends, Shift+Enter starts a new line; a composing input method keeps its Enter.
    if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      void send();
    }
  };

  const error = state.error ?? linkError ?? (models.models.length === 0 ? models.error : null);
  const canAsk = question.trim() !== '' && !pending;
  return (
    <aside className="sidepanel agent-pane" aria-label="智能助手" data-agent-pane>
      <div className="pane-head">
        <h2 className="pane-title">智能助手</h2>
        <div className="agent-head-actions">
          <button
            type="button"
            className={listShown ? 'panel__icon-button active' : 'panel__icon-button'}
            data-action="agent-conversations"
            aria-label="历史对话"
            aria-pressed={listShown}
            title="历史对话"
            onClick={() => {
              if (!listShown) listConversations();
              setListShown(!listShown);
            }}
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
              setListShown(false);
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
            onClick={props.onClose}
          >
            <X size={15} strokeWidth={1.75} />
          </button>
        </div>
      </div>
      {listShown ? (
        <div className="agent-list" data-agent-conversation-list>
          {listError && <p className="agent-note error">{listError}</p>}
          {conversations === null && !listError && <p className="agent-note">正在加载…</p>}
          {conversations?.length === 0 && <p className="agent-note">还没有历史对话</p>}
          <ul className="agent-list-items">
            {conversations?.map((c) => (
              <li
                key={c.conversationId}
                className={
                  c.conversationId === state.conversationId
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
                    setListShown(false);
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
                  onClick={() => deleteConversation(c.conversationId)}
                >
                  <Trash2 size={14} strokeWidth={1.75} />
                </button>
              </li>
            ))}
          </ul>
        </div>
      ) : (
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
            <Turn
              key={turn.key}
              turn={turn}
              sessionId={doc.sessionId}
              ensureSignedIn={props.ensureSignedIn}
              onOpenLink={openLink}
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
            <option value="">{props.signedIn ? '无可用模型' : '登录后可选择模型'}</option>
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
            onChange={(e) => setQuestion(e.target.value)}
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
              onClick={() => void send()}
            >
              <Send size={14} />
            </button>
          )}
        </div>
      </div>
    </aside>
  );
}

function Turn(props: {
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
