import { describe, expect, it } from 'vitest';
import { readCommitReply, readPreviewReply } from './replies';

describe('commit replies', () => {
  it.each([
    [
      { artifactRevisionId: 'r2', modelRevision: 4, fileSize: 10, recoveryRequired: false },
      { artifactRevisionId: 'r2', canUndo: true, canRedo: false, fileSize: 10 },
    ],
    [
      { artifactRevisionId: 'r3', canUndo: false, canRedo: true, pageCount: 3 },
      { artifactRevisionId: 'r3', canUndo: false, canRedo: true, pageCount: 3 },
    ],
    [
      { artifactRevisionId: 'r4', fileSize: -1, pageCount: 1.5 },
      { artifactRevisionId: 'r4', canUndo: true, canRedo: false },
    ],
    [{ modelRevision: 4 }, undefined],
    [{ artifactRevisionId: '' }, undefined],
    [null, undefined],
  ])('reads the commit answer %j', (reply, expected) => {
    expect(readCommitReply(reply)).toEqual(expected);
  });
});

describe('preview replies', () => {
  it('reads the candidate with its size and what its verification found', () => {
    expect(
      readPreviewReply({
        previewId: 'p',
        fileSize: 2048,
        verificationStatus: 'pass_with_warning',
        verificationIssues: [{ code: 'glyph', severity: 'warning', description: 'd' }, 'junk'],
      }),
    ).toEqual({
      previewId: 'p',
      fileSize: 2048,
      verificationStatus: 'pass_with_warning',
      issues: [{ code: 'glyph', severity: 'warning', description: 'd' }],
      narrowings: [],
    });
  });

  it('reads the texts the engine narrowed to fit their lines, and no other adaptation', () => {
    const reply = readPreviewReply({
      previewId: 'p',
      verificationStatus: 'pass',
      adaptations: [
        { operationIndex: 1, requestedWidth: 240, resolvedWidth: 212.9, mode: 'shrink_to_fit' },
        { operationIndex: 2, resolvedFontSize: 9 },
        { operationIndex: 3, requestedWidth: 0, resolvedWidth: 0, mode: 'shrink_to_fit' },
      ],
    });
    expect(reply?.narrowings).toEqual([{ operationIndex: 1, percent: 88 }]);
  });

  it.each([[{ verificationStatus: 'pass' }], [{ previewId: 3 }], [[]]])(
    'refuses a preview answer without its id: %j',
    (reply) => {
      expect(readPreviewReply(reply)).toBeUndefined();
    },
  );
});
