import { describe, expect, it } from 'vitest';
import { keptModel } from './useAgentModels';
import {
  readAgentConversation,
  readAgentConversationList,
  readAgentExport,
  readAgentModels,
  readAgentResult,
  readPreviewImage,
} from './agentReplies';

const digest = 'ab'.repeat(32);

describe('the agent reply readers', () => {
  it('read the model list, refusing it whole for one bad model', () => {
    const models = [
      { id: 1, provider: 'deepseek', model: 'deepseek-chat' },
      { id: -7, provider: 'glm', model: 'glm-4-plus' },
    ];
    expect(readAgentModels(models)).toEqual(models);
    expect(readAgentModels([...models, { id: '7', provider: 'glm', model: 'x' }])).toBeUndefined();
    expect(readAgentModels({ data: models })).toBeUndefined();
  });

  it('keep the chosen model while the list has it, else take the first', () => {
    const list = [
      { id: 1, provider: 'a', model: 'a' },
      { id: 2, provider: 'b', model: 'b' },
    ];
    expect(keptModel(list, 2)).toBe(2);
    expect(keptModel(list, 5)).toBe(1);
    expect(keptModel([], 2)).toBeNull();
  });

  it('read a conversation, refusing one whose turns it cannot show', () => {
    expect(readAgentConversation({ conversationId: null, messages: [] })).toEqual({
      conversationId: null,
      turns: [],
    });
    expect(
      readAgentConversation({
        conversationId: 'conv-1',
        messages: [
          { role: 'user', content: 'q', eventId: 'e1' },
          { role: 'assistant', content: '', runId: 'agent-run-1' },
        ],
      }),
    ).toEqual({
      conversationId: 'conv-1',
      turns: [
        { role: 'user', content: 'q', eventId: 'e1', runId: null },
        { role: 'assistant', content: '', eventId: null, runId: 'agent-run-1' },
      ],
    });
    for (const bad of [
      { conversationId: null },
      { conversationId: 7, messages: [] },
      { conversationId: null, messages: [{ role: 'system', content: 'x' }] },
      { conversationId: null, messages: [{ role: 'user' }] },
    ])
      expect(readAgentConversation(bad)).toBeUndefined();
  });

  it('list conversations newest first, leaving out entries without an id', () => {
    const list = readAgentConversationList({
      sessions: [
        { conversationId: 'old', updatedAt: 100, title: 'Old' },
        { conversationId: '', updatedAt: 300, title: 'No id' },
        { conversationId: 'new', updatedAt: 200, title: 'New' },
      ],
    });
    expect(list?.map((c) => c.conversationId)).toEqual(['new', 'old']);
    expect(readAgentConversationList({ conversations: [] })).toBeUndefined();
  });

  it('read the three kinds of a chat result', () => {
    expect(readAgentResult({ kind: 'answer', answer: '*x*', readPages: [2, 0] })).toEqual({
      kind: 'answer',
      answer: '*x*',
      readPages: [2, 0],
      conversationId: null,
    });
    const extract = readAgentResult({
      kind: 'extract',
      outputId: 'extract-1',
      sha256: digest,
      pageCount: 2,
      fileSize: 2048,
      selectedPages: [3, 1],
      conversationId: 'conv-1',
    });
    expect(extract).toEqual({
      kind: 'extract',
      answer: null,
      document: {
        outputId: 'extract-1',
        sha256: digest,
        title: '提取的页面',
        pageCount: 2,
        fileSize: 2048,
      },
      selectedPages: [3, 1],
      conversationId: 'conv-1',
    });
    const task = readAgentResult({
      kind: 'task',
      answer: 'Two *documents*',
      candidates: [
        { outputId: 'c-1', sha256: digest, pageCount: 1, title: ' Contract ' },
        { outputId: 'c-2', sha256: digest, pageCount: 3, title: '  ' },
      ],
    });
    expect(task?.answer).toBe('Two *documents*');
    expect(task?.kind === 'task' && task.documents.map((d) => d.title)).toEqual([
      'Contract',
      '文档 2',
    ]);
  });

  it('refuse a result the panel could not act on', () => {
    for (const bad of [
      { kind: 'answer' },
      { kind: 'other', answer: 'x' },
      // A document that cannot be saved: no id, a digest of another form, no pages.
      { kind: 'extract', outputId: '', sha256: digest, pageCount: 1 },
      { kind: 'extract', outputId: 'e', sha256: digest.toUpperCase(), pageCount: 1 },
      { kind: 'extract', outputId: 'e', sha256: digest, pageCount: 0 },
      { kind: 'task', candidates: [] },
      { kind: 'task', candidates: [{ outputId: 'c', sha256: 'x', pageCount: 1 }] },
    ])
      expect(readAgentResult(bad)).toBeUndefined();
  });

  it('take only a PNG data URL as a page picture', () => {
    const eight = 'data:image/png;base64,iVBORw0KGgo=';
    expect(readPreviewImage(eight)).toBe(eight);
    for (const bad of [
      'data:image/jpeg;base64,/9j/',
      'data:image/png;base64,',
      'data:image/png;base64,iVBO"onerror=x',
      'https://example.com/a.png',
      null,
    ])
      expect(readPreviewImage(bad)).toBeUndefined();
  });

  it('read the export as null for a closed dialog, else its size and record', () => {
    expect(readAgentExport(null)).toBeNull();
    expect(readAgentExport({ fileSize: 200000, exportRecorded: false })).toEqual({
      fileSize: 200000,
      exportRecorded: false,
    });
    expect(readAgentExport({ fileSize: 1 })).toBeUndefined();
  });
});
