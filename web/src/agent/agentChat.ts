// The agent panel's conversation: the turns shown, the one question being answered and how far
// its run has got, and the history that goes with the next question.
//
// A question is sent once and answered once; until its answer arrives, the run it started is
// followed through its events: "agent-run-started" names the run (the first one for this session
// after the question left, however soon it comes), then "sidecar-task" events of that run carry its text as it grows.
// Events of other runs, answers of questions that were given up and events after the answer are
// all dropped, so that a slow reply never lands in another conversation.
import type { AgentConversation, AgentResult, AgentRole } from './agentReplies';
import { readId, readIndex, readRecord, readText } from '../bridge/replyReader';

export interface ChatTurn {
  key: string;
  role: AgentRole;
  content: string;
  // What the agent made besides its text (an extract, candidate documents), for its turn.
  result: AgentResult | null;
}

export interface PendingRun {
  // The number of the question, to match its answer.
  ask: number;
  question: string;
  runId: string | null;
  // What the run has written so far, and the sequence of the event it came with.
  text: string;
  sequence: number | null;
  stage: string | null;
  cancelAsked: boolean;
}

export interface ChatState {
  conversationId: string | null;
  turns: ChatTurn[];
  pending: PendingRun | null;
  // Counts the conversations loaded, so that the keys of their turns stay unique.
  loads: number;
  error: unknown;
  // The question whose asking failed, to give back to the user's box.
  returned: { ask: number; question: string } | null;
}

export const emptyChat: ChatState = {
  conversationId: null,
  turns: [],
  pending: null,
  loads: 0,
  error: null,
  returned: null,
};

export type ChatAction =
  | { type: 'loaded'; conversation: AgentConversation }
  // `ask` numbers the question, uniquely for the panel's life.
  | { type: 'asked'; ask: number; question: string }
  // A run started for the panel's session: the question waiting for its run takes it.
  | { type: 'run-started'; runId: string }
  | { type: 'task-event'; payload: unknown }
  | { type: 'answered'; ask: number; result: AgentResult }
  | { type: 'failed'; ask: number; error: unknown }
  | { type: 'cancel-asked' }
  | { type: 'error'; error: unknown }
  | { type: 'dismiss-error' };

// What the assistant's turn reads for a result without text of its own.
export function resultText(result: AgentResult): string {
  if (result.answer !== null) return result.answer;
  if (result.kind === 'answer') return '';
  if (result.kind === 'extract')
    return `已提取 ${result.document.pageCount} 页，可预览后保存为 PDF。`;
  return `已生成 ${result.documents.length} 个文档，可预览后保存为 PDF。`;
}

function loaded(state: ChatState, conversation: AgentConversation): ChatState {
  const loads = state.loads + 1;
  return {
    ...emptyChat,
    loads,
    conversationId: conversation.conversationId,
    turns: conversation.turns.map((turn, i) => ({
      key: turn.eventId ?? `loaded-${loads}-${i}`,
      role: turn.role,
      content: turn.content,
      result: null,
    })),
  };
}

// A task event of the pending run: a snapshot says the whole text, a delta what follows the event
// it names; a delta that does not follow on from what is held waits for the next snapshot.
function followed(run: PendingRun, payload: unknown): PendingRun {
  const event = readRecord(payload);
  if (!event || run.runId === null || event.requestId !== run.runId) return run;
  const sequence = readIndex(event.sequence);
  if (sequence === null || (run.sequence !== null && sequence <= run.sequence)) return run;
  const stage = readId(event.stage) ?? run.stage;
  if (event.kind === 'snapshot') {
    const text = readText(event.text);
    return text === null ? run : { ...run, text, sequence, stage };
  }
  if (event.kind === 'delta') {
    const delta = readText(event.textDelta);
    const after = readIndex(event.afterSequence);
    if (delta === null || (run.sequence !== null && after !== run.sequence)) return run;
    return { ...run, text: run.text + delta, sequence, stage };
  }
  return run;
}

export function reduceChat(state: ChatState, action: ChatAction): ChatState {
  const pending = state.pending;
  switch (action.type) {
    case 'loaded':
      return loaded(state, action.conversation);
    case 'asked': {
      if (pending) return state;
      const ask = action.ask;
      const turn: ChatTurn = {
        key: `ask-${ask}`,
        role: 'user',
        content: action.question,
        result: null,
      };
      return {
        ...state,
        error: null,
        turns: [...state.turns, turn],
        pending: {
          ask,
          question: action.question,
          runId: null,
          text: '',
          sequence: null,
          stage: null,
          cancelAsked: false,
        },
      };
    }
    case 'run-started':
      if (pending?.runId !== null) return state;
      return { ...state, pending: { ...pending, runId: action.runId } };
    case 'task-event': {
      if (!pending) return state;
      const next = followed(pending, action.payload);
      return next === pending ? state : { ...state, pending: next };
    }
    case 'answered': {
      if (pending?.ask !== action.ask) return state;
      const turn: ChatTurn = {
        key: `answer-${action.ask}`,
        role: 'assistant',
        content: resultText(action.result),
        result: action.result,
      };
      return {
        ...state,
        pending: null,
        conversationId: action.result.conversationId ?? state.conversationId,
        turns: [...state.turns, turn],
      };
    }
    case 'failed': {
      if (pending?.ask !== action.ask) return state;
      // The question stays in the box's history only as a turn with an answer: one without is
      // taken back, so that the next history still runs question, answer, question...
      const turns = state.turns.filter((t) => t.key !== `ask-${action.ask}`);
      const returned = { ask: action.ask, question: pending.question };
      return { ...state, pending: null, turns, error: action.error, returned };
    }
    case 'cancel-asked':
      return pending ? { ...state, pending: { ...pending, cancelAsked: true } } : state;
    case 'error':
      return { ...state, error: action.error };
    case 'dismiss-error':
      return { ...state, error: null };
  }
}

// The history the agent is given with the next question: the last question-and-answer pairs (at
// most four, the most the shell accepts), each text cut to 1,000 characters; a question without
// an answer, or a turn of nothing but white space, is left out with its pair.
export const HISTORY_PAIRS = 4;
export const TURN_CHARACTERS = 1000;

export function historyOf(turns: readonly ChatTurn[]): { role: AgentRole; content: string }[] {
  const pairs: { role: AgentRole; content: string }[][] = [];
  for (let i = 0; i + 1 < turns.length; i++) {
    const question = turns[i];
    const answer = turns[i + 1];
    if (question?.role !== 'user' || answer?.role !== 'assistant') continue;
    i++;
    const asked = cut(question.content);
    const answered = cut(answer.content);
    if (asked.trim() === '' || answered.trim() === '') continue;
    pairs.push([
      { role: 'user', content: asked },
      { role: 'assistant', content: answered },
    ]);
  }
  return pairs.slice(-HISTORY_PAIRS).flat();
}

// By Unicode characters, as the shell counts them, never splitting a surrogate pair.
function cut(text: string): string {
  const characters = Array.from(text);
  return characters.length <= TURN_CHARACTERS
    ? text
    : characters.slice(0, TURN_CHARACTERS).join('');
}

// The run id of an "agent-run-started" event for `sessionId`.
export function startedRunId(payload: unknown, sessionId: string): string | null {
  const event = readRecord(payload);
  return event?.sessionId === sessionId ? readId(event.runId) : null;
}
