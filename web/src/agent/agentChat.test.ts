import { describe, expect, it } from 'vitest';
import {
  emptyChat,
  historyOf,
  reduceChat,
  startedRunId,
  type ChatAction,
  type ChatState,
  type ChatTurn,
} from './agentChat';
import type { AgentResult } from './agentReplies';

function play(actions: ChatAction[], from: ChatState = emptyChat): ChatState {
  return actions.reduce(reduceChat, from);
}

const answer = (text: string, conversationId: string | null = 'conv-1'): AgentResult => ({
  kind: 'answer',
  answer: text,
  readPages: [1],
  conversationId,
});

// A "sidecar-task" event of the run `requestId`, as the shell sends it.
function snapshot(requestId: string, sequence: number, text: string) {
  return { requestId, kind: 'snapshot', sequence, text, stage: null, state: 2 };
}
function delta(requestId: string, afterSequence: number, sequence: number, textDelta: string) {
  return { requestId, kind: 'delta', afterSequence, sequence, textDelta, stage: 'reading' };
}

const asked: ChatAction[] = [
  { type: 'asked', ask: 1, question: 'What is on page 1?' },
  { type: 'run-started', runId: 'agent-run-1' },
];

describe('the run of a question', () => {
  it('follows the text of its own run only, in the order of its events', () => {
    const state = play([
      ...asked,
      { type: 'task-event', payload: snapshot('agent-run-1', 3, 'Reading ') },
      { type: 'task-event', payload: delta('agent-run-1', 3, 4, 'page 1.') },
      // Another run's event, one already seen, and a delta that skips one are all left out.
      { type: 'task-event', payload: delta('agent-run-2', 4, 5, ' other run') },
      { type: 'task-event', payload: delta('agent-run-1', 3, 4, 'page 1.') },
      { type: 'task-event', payload: delta('agent-run-1', 6, 7, ' lost gap') },
    ]);
    expect(state.pending?.text).toBe('Reading page 1.');
    expect(state.pending?.stage).toBe('reading');
    // A later snapshot mends the gap.
    const mended = reduceChat(state, {
      type: 'task-event',
      payload: snapshot('agent-run-1', 8, 'Reading page 1. Then 2.'),
    });
    expect(mended.pending?.text).toBe('Reading page 1. Then 2.');
  });

  it('takes no events before its run is named, and only the first run named', () => {
    const early = play([
      { type: 'asked', ask: 1, question: 'q' },
      { type: 'task-event', payload: snapshot('agent-run-1', 1, 'early') },
      { type: 'run-started', runId: 'agent-run-1' },
      { type: 'run-started', runId: 'agent-run-9' },
    ]);
    expect(early.pending).toMatchObject({ runId: 'agent-run-1', text: '' });
    // A run announced while no question waits belongs to nobody here.
    expect(reduceChat(emptyChat, { type: 'run-started', runId: 'agent-run-1' })).toBe(emptyChat);
    expect(startedRunId({ runId: 'agent-run-1', sessionId: 'session-1' }, 'session-1')).toBe(
      'agent-run-1',
    );
    expect(startedRunId({ runId: 'agent-run-1', sessionId: 'session-2' }, 'session-1')).toBeNull();
  });

  it('ends with the answer as the assistant turn and keeps the conversation it names', () => {
    const state = play([...asked, { type: 'answered', ask: 1, result: answer('**One** page') }]);
    expect(state.pending).toBeNull();
    expect(state.conversationId).toBe('conv-1');
    expect(state.turns.map((t) => [t.role, t.content])).toEqual([
      ['user', 'What is on page 1?'],
      ['assistant', '**One** page'],
    ]);
  });

  it('drops an answer to a question it no longer waits for', () => {
    const reloaded = play([
      ...asked,
      { type: 'loaded', conversation: { conversationId: 'conv-2', turns: [] } },
      { type: 'answered', ask: 1, result: answer('late') },
    ]);
    expect(reloaded.turns).toEqual([]);
    expect(reloaded.conversationId).toBe('conv-2');
    // Nor may a second question start while one runs.
    const twice = play([...asked, { type: 'asked', ask: 2, question: 'again' }]);
    expect(twice.turns).toHaveLength(1);
  });

  it('takes a failed question back out of the turns, so that the history stays paired', () => {
    const state = play([
      ...asked,
      { type: 'answered', ask: 1, result: answer('one') },
      { type: 'asked', ask: 2, question: 'second' },
      { type: 'failed', ask: 2, error: 'agent_quota_exceeded' },
    ]);
    expect(state.turns.map((t) => t.content)).toEqual(['What is on page 1?', 'one']);
    expect(state.error).toBe('agent_quota_exceeded');
    expect(state.returned).toEqual({ ask: 2, question: 'second' });
    expect(historyOf(state.turns)).toHaveLength(2);
  });

  it('gives an answer that built documents a text of its own', () => {
    const document = {
      outputId: 'out-1',
      sha256: 'a'.repeat(64),
      title: 'x',
      pageCount: 2,
      fileSize: 10,
    };
    const state = play([
      ...asked,
      {
        type: 'answered',
        ask: 1,
        result: {
          kind: 'extract',
          answer: null,
          document,
          selectedPages: [1, 2],
          conversationId: null,
        },
      },
    ]);
    expect(state.turns[1]?.content).toBe('已提取 2 页，可预览后保存为 PDF。');
    expect(state.conversationId).toBeNull();
  });
});

function turn(role: 'user' | 'assistant', content: string, i = 0): ChatTurn {
  return { key: `${role}-${i}`, role, content, result: null };
}

describe('the history sent with a question', () => {
  it('is the last four question-and-answer pairs', () => {
    const turns = Array.from({ length: 12 }, (_, i) =>
      turn(i % 2 === 0 ? 'user' : 'assistant', `turn ${i}`, i),
    );
    const history = historyOf(turns);
    expect(history).toHaveLength(8);
    expect(history[0]).toEqual({ role: 'user', content: 'turn 4' });
    expect(history[7]).toEqual({ role: 'assistant', content: 'turn 11' });
  });

  it('leaves out unpaired and blank turns with their pair', () => {
    const history = historyOf([
      turn('assistant', 'greeting'),
      turn('user', 'a'),
      turn('user', 'b'),
      turn('assistant', 'answer to b'),
      turn('user', ' '),
      turn('assistant', 'answer to blank'),
      turn('user', 'unanswered'),
    ]);
    expect(history).toEqual([
      { role: 'user', content: 'b' },
      { role: 'assistant', content: 'answer to b' },
    ]);
  });

  it('cuts each text to 1,000 characters without splitting one', () => {
    const long = '文'.repeat(999) + '😀' + 'tail';
    const [question] = historyOf([turn('user', long), turn('assistant', 'ok')]);
    expect(Array.from(question?.content ?? '')).toHaveLength(1000);
    expect(question?.content.endsWith('😀')).toBe(true);
  });
});
