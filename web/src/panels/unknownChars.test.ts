import { describe, expect, it } from 'vitest';
import { readPreviewReply } from '../documents/replies';
import {
  canCommitPreview,
  previewRequest,
  readInspection,
  readSourceCheck,
  sourceCheckRequest,
} from './unknownChars';

describe('unknown characters', () => {
  it('lists each code once in the order met, and counts operands with none', () => {
    const read = readInspection({
      artifactRevisionId: 'rev',
      modelRevision: 1,
      sourceId: 's',
      operandSha256: 'ab',
      codesByOperand: [['0x41', '0x42'], [], ['0x41']],
    })!;
    expect(read.codes).toEqual(['0x41', '0x42']);
    expect(read.codeCount).toBe(3);
    expect(read.operandCount).toBe(3);
  });

  it('asks for the repair under the listing revision of the source, not the document one', () => {
    const source = { pageIndex: 2, sourceId: 's', revision: 'src-r' };
    expect(previewRequest(source, '文字', 'font-1')).toEqual({
      page: 2,
      sourceId: 's',
      revision: 'src-r',
      text: '文字',
      fontAssetId: 'font-1',
    });
  });

  it.each([
    [{ previewId: 'p', verificationStatus: 'pass', verificationIssues: [] }, true],
    [
      {
        previewId: 'p',
        verificationStatus: 'pass_with_warning',
        verificationIssues: [{ code: 'glyph', severity: 'warning', description: 'd', details: {} }],
      },
      false,
    ],
    [{ verificationStatus: 'pass' }, false],
  ])('commits only a preview that passed: %j', (reply, commit) => {
    expect(canCommitPreview(readPreviewReply(reply) ?? null)).toBe(commit);
  });
});

describe('source text check', () => {
  it('checks an update of the unit with its own text', () => {
    expect(sourceCheckRequest('rev', 'u1', 'Hello')).toEqual({
      expectedRevision: 'rev',
      operation: { operation: 'update', targetUnitId: 'u1', text: 'Hello' },
    });
  });

  it('reads a refusal with the characters the font lacks', () => {
    expect(
      readSourceCheck({
        status: 'unavailable',
        reasonCode: 'missing_glyphs',
        message: 'm',
        missingCharacters: ['字'],
        matchingFont: { systemFontId: 'sys-1' },
      }),
    ).toEqual({
      ready: false,
      reasonCode: 'missing_glyphs',
      message: 'm',
      missingCharacters: ['字'],
      matchingFont: 'sys-1',
    });
    expect(readSourceCheck({ status: 'ready', reasonCode: 'ok', message: '' })!.ready).toBe(true);
    expect(readSourceCheck({})).toBeUndefined();
  });
});
