import { describe, expect, it, vi } from 'vitest';
import type { DocumentCaller } from '../documents/types';
import {
  noConversion,
  reduceConversion,
  shownStage,
  stopLeaves,
  type ConversionAction,
} from './wordConversion';
import { startWordTask } from './wordStart';
import { wordPages, wordRequest, type WordChoice } from './wordRequest';
import {
  qualityLines,
  readConversionEvent,
  readWordExportResult,
  readWordStyle,
  readWordTask,
  type WordTask,
} from './wordTask';

// A task as the shell writes it (`WordTask`), every key present.
function taskReply(stage: string, extra: Record<string, unknown> = {}) {
  return {
    schemaVersion: 1,
    taskId: 'conversion-q1',
    outputSetId: 'output-set-conversion-q1',
    format: 'word',
    mode: 'preserve',
    artifactRevisionId: 'revision-1-1',
    sourceSha256: '0'.repeat(64),
    selectedPages: [1],
    stage,
    generation: stage === 'ready' ? 'generated' : 'pending',
    exportStatus: 'not_exported',
    files:
      stage === 'ready'
        ? [
            {
              fileId: 'word-file-1',
              suggestedName: 'document.docx',
              mimeType: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
              size: 300000,
              sha256: 'ab'.repeat(32),
              sourcePages: [1],
              exportStatus: 'not_exported',
            },
          ]
        : [],
    expiresInSeconds: 600,
    reasonCode: null,
    quality: null,
    ...extra,
  };
}

function task(stage: string): WordTask {
  const read = readWordTask(taskReply(stage));
  if (!read) throw new Error('the test task does not read');
  return read;
}

function play(actions: ConversionAction[]) {
  return actions.reduce(reduceConversion, noConversion);
}

describe('Word task replies', () => {
  it('reads a ready task with its file and a task still running without files', () => {
    expect(readWordTask(taskReply('ready'))).toMatchObject({
      taskId: 'conversion-q1',
      stage: 'ready',
      files: [{ fileId: 'word-file-1', sha256: 'ab'.repeat(32), suggestedName: 'document.docx' }],
      reasonCode: null,
      quality: null,
    });
    expect(readWordTask(taskReply('parsing'))?.files).toEqual([]);
  });

  it('refuses a task without its id, revision or stage, and leaves out a file it cannot name', () => {
    for (const key of ['taskId', 'artifactRevisionId', 'stage'])
      expect(readWordTask(taskReply('ready', { [key]: null }))).toBeUndefined();
    const files = [{ fileId: 'f1' }, { fileId: 'f2', sha256: 'cd'.repeat(32) }];
    expect(readWordTask(taskReply('ready', { files }))?.files.map((f) => f.fileId)).toEqual(['f2']);
  });

  it('reads the style receipt and the export result, null when the dialog was closed', () => {
    expect(readWordStyle({ styleId: 's1', status: 'ready' })).toEqual({ styleId: 's1' });
    expect(readWordStyle(null)).toBeNull();
    expect(readWordStyle({ status: 'ready' })).toBeUndefined();
    expect(readWordExportResult({ fileSize: 20480, exportRecorded: false })).toEqual({
      fileSize: 20480,
      exportRecorded: false,
    });
    expect(readWordExportResult(null)).toBeNull();
    expect(readWordExportResult({ fileSize: -1, exportRecorded: true })).toBeUndefined();
  });

  it('words the quality report: editable characters, pages kept as pictures, warnings', () => {
    const lines = qualityLines({
      content: 'partial',
      visual: 'unverified',
      rasterPages: 2,
      editableCharacters: 90,
      knownCharacters: 100,
      warnings: [
        { code: 'w1', page: 3, message: '字体已替换' },
        { code: 'w2', page: 0, message: '样式未全部套用' },
      ],
    });
    expect(lines).toEqual([
      '可编辑文字：90 / 100 个字符',
      '2 页以图片保留，其中文字不可编辑',
      '版面检查：未检查',
      '第 3 页：字体已替换',
      '样式参考：样式未全部套用',
    ]);
  });

  it('takes from a task event only what belongs to its own start', () => {
    const event = {
      kind: 'delta',
      requestId: 'q1',
      taskId: 'task-7',
      state: 2,
      stage: 'writing',
      conversion: null,
    };
    expect(readConversionEvent(event, 'q1')).toEqual({ task: null, stage: 'writing', ended: null });
    expect(readConversionEvent(event, 'q2')).toBeNull();
    expect(
      readConversionEvent({ ...event, conversion: taskReply('ready') }, 'q1')?.task?.stage,
    ).toBe('ready');
    expect(readConversionEvent({ ...event, state: 5 }, 'q1')?.ended).toBe('failed');
    expect(readConversionEvent({ ...event, state: 6 }, 'q1')?.ended).toBe('cancelled');
    // A watch that failed says nothing of the task: the status requests go on.
    expect(
      readConversionEvent({ ...event, kind: 'watch-error', state: 5 }, 'q1')?.ended,
    ).toBeNull();
  });
});

describe('the conversion the dialog follows', () => {
  it('goes from its start through the stages the events tell to the ready record', () => {
    const state = play([
      { type: 'started', requestId: 'q1' },
      { type: 'staged', requestId: 'q1', stage: 'parsing' },
      { type: 'reported', requestId: 'q1', task: task('writing') },
      { type: 'reported', requestId: 'q1', task: task('ready') },
    ]);
    expect(state.running).toBe(false);
    expect(shownStage(state)).toBe('ready');
    expect(state.task?.files).toHaveLength(1);
  });

  it('never goes back to running when an older report arrives after the end', () => {
    const state = play([
      { type: 'started', requestId: 'q1' },
      { type: 'reported', requestId: 'q1', task: task('ready') },
      { type: 'reported', requestId: 'q1', task: task('writing') },
      { type: 'staged', requestId: 'q1', stage: 'parsing' },
    ]);
    expect(state.running).toBe(false);
    expect(shownStage(state)).toBe('ready');
  });

  it('drops the reports of an earlier start', () => {
    const state = play([
      { type: 'started', requestId: 'q1' },
      { type: 'started', requestId: 'q2' },
      { type: 'reported', requestId: 'q1', task: task('ready') },
      { type: 'failed', requestId: 'q1', error: 'conversion_failed', from: 'start' },
    ]);
    expect(state).toMatchObject({ requestId: 'q2', running: true, task: null, error: null });
  });

  it('ends on a failed start, and on a task that ended before any record of it came', () => {
    const failed = play([
      { type: 'started', requestId: 'q1' },
      { type: 'failed', requestId: 'q1', error: 'conversion_failed', from: 'start' },
    ]);
    expect(failed).toMatchObject({ running: false, error: 'conversion_failed' });
    const cancelled = play([
      { type: 'started', requestId: 'q1' },
      { type: 'cancel-asked' },
      { type: 'task-ended', requestId: 'q1', ended: 'cancelled' },
    ]);
    expect(cancelled.running).toBe(false);
    expect(shownStage(cancelled)).toBe('cancelled');
    // With a record known, the record's own answer says how it ended.
    const known = play([
      { type: 'started', requestId: 'q1' },
      { type: 'reported', requestId: 'q1', task: task('parsing') },
      { type: 'task-ended', requestId: 'q1', ended: 'failed' },
    ]);
    expect(known.running).toBe(true);
  });

  it('follows a task whose start gave up by its status, and goes on after a failed cancel', () => {
    const started = play([
      { type: 'started', requestId: 'q1' },
      { type: 'reported', requestId: 'q1', task: task('parsing') },
      { type: 'failed', requestId: 'q1', error: 'sidecar_deadline_exceeded', from: 'start' },
      { type: 'cancel-asked' },
      { type: 'cancel-failed', requestId: 'q1', error: 'conversion_failed' },
    ]);
    expect(started).toMatchObject({
      running: true,
      cancelAsked: false,
      error: 'conversion_failed',
    });
    const lost = play([
      { type: 'started', requestId: 'q1' },
      { type: 'reported', requestId: 'q1', task: task('parsing') },
      { type: 'failed', requestId: 'q1', error: 'conversion_failed', from: 'status' },
    ]);
    expect(lost).toMatchObject({ running: false, error: 'conversion_failed' });
  });
});

// A document caller whose answers the test gives when it likes, read as the bridge reads them;
// `moved` answers as the caller does once the document has left the revision it was asked at.
function heldCaller() {
  const held: { answer: (reply: unknown, moved?: boolean) => void; fail: (e: unknown) => void }[] =
    [];
  const call: DocumentCaller = (_command, read) =>
    new Promise((resolve, reject) => {
      held.push({
        answer: (reply, moved = false) => {
          const value = read(reply);
          if (value === undefined) reject(new Error('bridge_reply_invalid'));
          else resolve(moved ? undefined : value);
        },
        fail: reject,
      });
    });
  return { call, held };
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('a start the engine is slow to answer', () => {
  function begin() {
    const { call, held } = heldCaller();
    const listener = { reported: vi.fn(), failed: vi.fn() };
    const cancel = vi.fn();
    const start = startWordTask(call, 'session-1', { requestId: 'q1' }, listener, cancel);
    const answer = held[0];
    if (!answer) throw new Error('the start was not asked');
    return { start, answer, listener, cancel };
  }

  it('is left at once by stopping or closing, and a task its late answer names is cancelled', async () => {
    expect(stopLeaves(play([{ type: 'started', requestId: 'q1' }]))).toBe(true);
    const { start, answer, listener, cancel } = begin();
    start.leave();
    answer.answer(taskReply('queued'));
    await settled();
    expect(cancel).toHaveBeenCalledExactlyOnceWith('conversion-q1');
    expect(listener.reported).not.toHaveBeenCalled();
  });

  it('drops a late answer without a cancel when its task has ended or the start failed', async () => {
    const ended = begin();
    ended.start.leave();
    ended.answer.answer(taskReply('ready'));
    const failed = begin();
    failed.start.leave();
    failed.answer.fail(new Error('sidecar_instance_changed'));
    await settled();
    for (const { listener, cancel } of [ended, failed]) {
      expect(cancel).not.toHaveBeenCalled();
      expect(listener.reported).not.toHaveBeenCalled();
      expect(listener.failed).not.toHaveBeenCalled();
    }
  });

  it('reports its task while the dialog stays, which stopping then cancels in place', async () => {
    const { answer, listener, cancel } = begin();
    answer.answer(taskReply('parsing'));
    await settled();
    expect(listener.reported).toHaveBeenCalledExactlyOnceWith(task('parsing'));
    expect(cancel).not.toHaveBeenCalled();
    const followed = play([
      { type: 'started', requestId: 'q1' },
      { type: 'reported', requestId: 'q1', task: task('parsing') },
    ]);
    expect(stopLeaves(followed)).toBe(false);
  });

  it('cancels the task of an answer dropped because the document moved on', async () => {
    const { answer, listener, cancel } = begin();
    answer.answer(taskReply('writing'), true);
    await settled();
    expect(cancel).toHaveBeenCalledExactlyOnceWith('conversion-q1');
    expect(listener.reported).toHaveBeenCalledExactlyOnceWith(undefined);
  });
});

describe('the Word request', () => {
  const choice = (over: Partial<WordChoice>): WordChoice => ({
    pages: 'all',
    typed: '',
    mode: 'preserve',
    styleId: null,
    ...over,
  });

  // The pages chosen, their count, or a problem.
  it.each<[WordChoice, number, number, number[] | number | 'problem']>([
    [choice({ pages: 'all' }), 3, 0, [1, 2, 3]],
    [choice({ pages: 'current' }), 3, 1, [2]],
    [choice({ pages: 'typed', typed: '3, 1-2, 2' }), 3, 0, [3, 1, 2]],
    [choice({ pages: 'typed', typed: '4' }), 3, 0, 'problem'],
    [choice({ pages: 'typed', typed: 'x' }), 3, 0, 'problem'],
    [choice({ pages: 'all' }), 101, 0, 'problem'],
    [choice({ pages: 'typed', typed: '1-100' }), 101, 0, 100],
  ])('%o of %i pages on page %i gives %o', (given, count, current, expected) => {
    const got = wordPages(given, count, current);
    if (expected === 'problem') expect(got).toHaveProperty('problem');
    else if (typeof expected === 'number')
      expect('pages' in got && got.pages.length).toBe(expected);
    else expect(got).toEqual({ pages: expected });
  });

  it('sends the style only when re-flowing, and never more options than the shell knows', () => {
    const reflow = wordRequest(choice({ mode: 'reflow', styleId: 'style-1' }), [1], 'r1', 'q1');
    expect(reflow).toEqual({
      requestId: 'q1',
      expectedRevision: 'r1',
      pages: [1],
      format: 'word',
      options: { mode: 'reflow', allowRaster: false, requireVisual: false },
      styleId: 'style-1',
    });
    const preserve = wordRequest(choice({ mode: 'preserve', styleId: 'style-1' }), [1], 'r1', 'q1');
    expect(preserve).not.toHaveProperty('styleId');
  });
});
