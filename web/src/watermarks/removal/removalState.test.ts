import { describe, expect, it } from 'vitest';
import {
  readAnalysisPage,
  readPreparedRemoval,
  readSimilarPage,
  type AnalysisPage,
  type PreparedRemoval,
} from './removalReplies';
import {
  analysedPages,
  noRemoval,
  reduceRemoval,
  sampleIds,
  toggledKeep,
  type RemovalAction,
  type RemovalState,
} from './removalState';

// A candidate as the shell writes it (`DtoWatermarkCandidate` as JSON).
function candidate(id: string, page: number, extra: Record<string, unknown> = {}) {
  return {
    candidateId: id,
    pageIndex: page,
    kind: 'text',
    sourceCount: 1,
    classification: 'watermark',
    sampleEligible: true,
    positiveRules: ['pdf_watermark_artifact'],
    protectionHits: [],
    protectionUnknowns: [],
    removalBlocked: false,
    reasonCodes: ['pdf_watermark_artifact'],
    evidence: [],
    contentPreview: 'DRAFT',
    bbox: [0, 0, 595, 842],
    ...extra,
  };
}

function analysisReply(items: unknown[], extra: Record<string, unknown> = {}) {
  return {
    analysisId: 'analysis-1',
    artifactRevisionId: 'revision-1-1',
    modelRevision: 1,
    rulesVersion: 'standin-1',
    aiState: 'not_requested',
    protectionRevision: 0,
    total: items.length,
    items,
    nextOffset: null,
    coverage: {
      declaredPages: [0, 1],
      analyzedPages: [0, 1],
      failedPages: [],
      unsupportedPages: [],
      complete: true,
    },
    ...extra,
  };
}

function analysis(items: unknown[], extra: Record<string, unknown> = {}): AnalysisPage {
  const read = readAnalysisPage(analysisReply(items, extra));
  if (!read) throw new Error('the test analysis does not read');
  return read;
}

function play(actions: RemovalAction[], from: RemovalState = noRemoval) {
  return actions.reduce(reduceRemoval, from);
}

const removal: PreparedRemoval = {
  previewId: 'preview-9',
  confirmationToken: 'token',
  fileSize: 1000,
  verificationStatus: 'pass',
  issues: [],
  targetCount: 1,
};

describe('watermark removal replies', () => {
  it('reads an analysis and takes an unknown protection as a protection', () => {
    const read = analysis([candidate('c1', 0), candidate('c2', 1, { removalBlocked: null })]);
    expect(read.items.map((c) => [c.candidateId, c.removalBlocked])).toEqual([
      ['c1', false],
      ['c2', true],
    ]);
    expect(read.items[0]?.bbox).toEqual([0, 0, 595, 842]);
    expect(readAnalysisPage({ ...analysisReply([]), protectionRevision: null })).toBeUndefined();
  });

  it('takes coverage that does not say it is complete as incomplete', () => {
    const read = analysis([], {
      coverage: { failedPages: [{ pageIndex: 2, reason: 'x' }], unsupportedPages: [] },
    });
    expect(read.coverage).toEqual({ complete: false, failedPages: [2], unsupportedPages: [] });
  });

  it('reads a search page and a prepared removal, which needs its confirmation token', () => {
    const similar = readSimilarPage({
      coverageComplete: true,
      stopReason: null,
      searchId: 'search-1',
      artifactRevisionId: 'revision-1-1',
      total: 1,
      nextOffset: null,
      items: [
        {
          candidateId: 'c2',
          pageIndex: 1,
          classification: 'similar',
          reasonCodes: [],
          protectionHits: ['user_kept'],
          textRanges: [],
        },
      ],
    });
    expect(similar?.items).toEqual([{ candidateId: 'c2', pageIndex: 1, protected: true }]);
    const prepared = {
      previewId: 'preview-9',
      candidateArtifactRevisionId: 'candidate-9',
      fileSize: 1000,
      verificationStatus: 'pass_with_warning',
      verificationIssues: [{ code: 'font_changed', severity: 'warning', description: '' }],
      confirmationToken: 'token',
      targetCount: 1,
    };
    expect(readPreparedRemoval(prepared)).toMatchObject({
      previewId: 'preview-9',
      confirmationToken: 'token',
      issues: ['font_changed'],
    });
    expect(readPreparedRemoval({ ...prepared, confirmationToken: '' })).toBeUndefined();
  });
});

describe('the removal workspace', () => {
  const found = analysis([
    candidate('c1', 0),
    candidate('c2', 1),
    candidate('c3', 1, { removalBlocked: true }),
    candidate('c4', 2, { protectionHits: ['user_kept'], removalBlocked: true }),
  ]);

  it('knows the marks kept before, and never chooses a kept or protected one', () => {
    const state = play([
      { type: 'analysed', page: found },
      { type: 'choice-toggled', candidateId: 'c3' },
      { type: 'choice-toggled', candidateId: 'c4' },
      { type: 'choice-toggled', candidateId: 'c1' },
    ]);
    expect([...state.kept]).toEqual(['c4']);
    expect([...state.chosen]).toEqual(['c1']);
    expect([...play([{ type: 'all-chosen', on: true }], state).chosen].sort()).toEqual([
      'c1',
      'c2',
    ]);
    // The marks an advice names are chosen only where the user could choose them.
    const advised = play([{ type: 'chosen', candidateIds: ['c2', 'c3', 'c4', 'c9'] }], state);
    expect([...advised.chosen].sort()).toEqual(['c1', 'c2']);
  });

  it('keeps what the user set up through a new analysis and a new revision', () => {
    const setUp = play([
      { type: 'pages-chosen', choice: 'typed', typed: '2-3' },
      { type: 'similar-mode', mode: 'dynamic' },
      { type: 'analysed', page: found },
      { type: 'reset' },
    ]);
    expect(setUp.analysis).toBeNull();
    expect(setUp.setup).toMatchObject({
      pageChoice: 'typed',
      typed: '2-3',
      similarMode: 'dynamic',
    });
    expect(analysedPages(setUp.setup, 5, 0)).toEqual([1, 2]);
    expect(analysedPages({ ...setUp.setup, typed: '7' }, 5, 0)).toBeNull();
  });

  it('voids the sample and the prepared removal when the kept set changes', () => {
    const state = play([
      { type: 'analysed', page: found },
      { type: 'all-chosen', on: true },
      {
        type: 'drafted',
        draft: { draftId: 'd1', draftRevision: 1, sourceCount: 1, members: [] },
      },
      { type: 'removal-prepared', removal },
    ]);
    const kept = toggledKeep(state, 'c2');
    const after = play([{ type: 'kept', kept, protectionRevision: 1 }], state);
    expect(after).toMatchObject({ draft: null, removal: null });
    expect(after.analysis?.protectionRevision).toBe(1);
    expect([...after.chosen]).toEqual(['c1']);
    expect([...after.kept].sort()).toEqual(['c2', 'c4']);
  });

  it('chooses the similar marks it may remove, and only chosen ones that may serve as a sample', () => {
    const state = play([
      { type: 'analysed', page: found },
      { type: 'choice-toggled', candidateId: 'c1' },
    ]);
    expect(sampleIds(state)).toEqual(['c1']);
    const similar = readSimilarPage({
      searchId: 'search-1',
      total: 4,
      nextOffset: null,
      coverageComplete: true,
      items: [
        { candidateId: 'c2', pageIndex: 1, protectionHits: [] },
        { candidateId: 'c3', pageIndex: 1, protectionHits: [] },
        { candidateId: 'c4', pageIndex: 2, protectionHits: [] },
        { candidateId: 'c9', pageIndex: 7, protectionHits: [] },
      ],
    });
    if (!similar) throw new Error('the test search does not read');
    const after = play([{ type: 'searched', page: similar }], state);
    expect([...after.chosen].sort()).toEqual(['c1', 'c2', 'c9']);
    expect(after.search?.searchId).toBe('search-1');
  });

  it('adds a further page of candidates once, and holds the choice while a removal is shown', () => {
    const more = analysis([candidate('c2', 1), candidate('c5', 3)], { total: 5 });
    const state = play([
      { type: 'analysed', page: found },
      { type: 'more-analysed', page: more },
      { type: 'removal-prepared', removal },
      { type: 'choice-toggled', candidateId: 'c1' },
    ]);
    expect(state.candidates.map((c) => c.candidateId)).toEqual(['c1', 'c2', 'c3', 'c4', 'c5']);
    expect(state.analysis?.total).toBe(5);
    expect(state.chosen.size).toBe(0);
  });
});
