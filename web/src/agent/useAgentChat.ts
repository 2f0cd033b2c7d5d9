// The agent panel's conversation with the shell: the session's current conversation loaded when
// the panel opens, a question sent with the history and the chosen model, the run followed
// through its events, the stop sent once the run is known, and the switch to another or a new
// conversation. The panel that goes away while a question runs leaves the run to end on its own;
// its answer is dropped.
import { useCallback, useEffect, useReducer, useRef } from 'react';
import { invoke } from '../bridge/bridge';
import { useBridgeEvent } from '../shared/useBridgeEvent';
import { useLatest } from '../panels/useLatest';
import { emptyChat, historyOf, reduceChat, startedRunId, type ChatState } from './agentChat';
import {
  type AgentConversation,
  readAgentConversation,
  readAgentResult,
  readConversationCreated,
  readDone,
} from './agentReplies';

export interface AgentSelection {
  page: number;
  unitId: string;
  revision: string;
}

export interface AgentChat {
  state: ChatState;
  // False when a question is still being answered: this one was not sent.
  ask: (question: string, configId: number, selection: AgentSelection | null) => boolean;
  stop: () => void;
  open: (conversationId: string) => void;
  startNew: () => void;
  reload: () => void;
  dismissError: () => void;
}

export function useAgentChat(sessionId: string): AgentChat {
  const [state, dispatch] = useReducer(reduceChat, emptyChat);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  // Answers of loads that were overtaken by a later load are dropped.
  const loads = useRef(0);
  const load = useCallback((fetch: () => Promise<AgentConversation>) => {
    const number = ++loads.current;
    fetch().then(
      (conversation) => {
        if (live.current && number === loads.current) dispatch({ type: 'loaded', conversation });
      },
      (error: unknown) => {
        if (live.current && number === loads.current) dispatch({ type: 'error', error });
      },
    );
  }, []);

  const reload = useCallback(
    () => load(() => invoke('editor_agent_history', readAgentConversation, { sessionId })),
    [load, sessionId],
  );
  useEffect(reload, [reload]);

  const open = useCallback(
    (conversationId: string) =>
      load(() =>
        invoke('editor_agent_manage', readAgentConversation, {
          sessionId,
          action: 'history',
          itemId: conversationId,
        }),
      ),
    [load, sessionId],
  );

  const startNew = useCallback(
    () =>
      load(async () => {
        const conversationId = await invoke('editor_agent_manage', readConversationCreated, {
          sessionId,
          action: 'create',
        });
        return { conversationId, turns: [] };
      }),
    [load, sessionId],
  );

  // The state as it stands when a question is sent, which may be after a sign-in that took its
  // time: the history and the conversation are those shown then.
  const latest = useLatest(state);
  const asks = useRef(0);
  // One question at a time, also when two are sent before the panel shows the first.
  const asking = useRef(false);
  const ask = useCallback(
    (question: string, configId: number, selection: AgentSelection | null): boolean => {
      const now = latest.current;
      if (now.pending || asking.current) return false;
      asking.current = true;
      const number = ++asks.current;
      const args = {
        sessionId,
        question,
        configId,
        history: historyOf(now.turns),
        conversationId: now.conversationId,
        selection,
      };
      dispatch({ type: 'asked', ask: number, question });
      invoke('editor_agent_chat', readAgentResult, args)
        .then(
          (result) => {
            if (live.current) dispatch({ type: 'answered', ask: number, result });
          },
          (error: unknown) => {
            if (live.current) dispatch({ type: 'failed', ask: number, error });
          },
        )
        .finally(() => {
          asking.current = false;
        });
      return true;
    },
    [sessionId, latest],
  );

  // The run may be announced before the panel has shown the question: the reducer, which takes
  // the actions in the order they came, decides whether the question still waits for its run.
  useBridgeEvent('agent-run-started', (payload) => {
    const runId = startedRunId(payload, sessionId);
    if (runId !== null) dispatch({ type: 'run-started', runId });
  });
  useBridgeEvent('sidecar-task', (payload) => dispatch({ type: 'task-event', payload }));

  // The stop goes once, as soon as the run it names is known; the answer (cancelled or not)
  // still ends the question.
  const cancelAsked = state.pending?.cancelAsked ?? false;
  const pendingRun = state.pending?.runId ?? null;
  const stopSent = useRef<string | null>(null);
  useEffect(() => {
    if (!cancelAsked || pendingRun === null || stopSent.current === pendingRun) return;
    stopSent.current = pendingRun;
    invoke('editor_agent_manage', readDone('cancelled'), {
      sessionId,
      action: 'cancel',
      itemId: pendingRun,
    }).catch((error: unknown) => {
      if (live.current) dispatch({ type: 'error', error });
    });
  }, [cancelAsked, pendingRun, sessionId]);

  const stop = useCallback(() => dispatch({ type: 'cancel-asked' }), []);
  const dismissError = useCallback(() => dispatch({ type: 'dismiss-error' }), []);
  return { state, ask, stop, open, startNew, reload, dismissError };
}
