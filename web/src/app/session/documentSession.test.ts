import { describe, expect, it } from 'vitest';
import { errorMessage } from '../../errors/messages';
import {
  defaultSaveName,
  documentFromSession,
  isRefusedDocument,
  movedDocument,
  restartedDocument,
  savedDocument,
} from './documentSession';

const sessionTestSession = {
  sessionId: 'session-2',
  documentId: 'document-2',
  artifactRevisionId: 'revision-2-1',
  pageCount: 3,
  fileSize: 900,
};

describe('documents from answers', () => {
  it('keys a queued file by its path, else its name, and a blank one by its session', () => {
    expect(
      documentFromSession(sessionTestSession, { fileName: 'a.pdf', path: '/docs/a.pdf' }),
    ).toMatchObject({
      key: 'file:/docs/a.pdf#unread',
      fileName: 'a.pdf',
      path: '/docs/a.pdf',
      savesInPlace: false,
      revisionId: 'revision-2-1',
      pageCount: 3,
      dirty: false,
    });
    expect(
      documentFromSession(sessionTestSession, { fileName: 'a.pdf', path: null }),
    ).toMatchObject({ key: 'file:a.pdf#unread', path: null });
    expect(documentFromSession(sessionTestSession, null)).toMatchObject({
      key: 'blank:session-2',
      fileName: '未命名.pdf',
    });
  });

  it('keys a file by the content it was opened with: a draft of other content is not its own', () => {
    const file = { fileName: 'a.pdf', path: '/docs/a.pdf' };
    const opened = (sha256: string) => ({
      ...sessionTestSession,
      openedFile: { sha256, size: 900, modifiedAt: 1 },
    });
    const first = documentFromSession(opened('a'.repeat(64)), file).key;
    expect(first).toBe(`file:/docs/a.pdf#sha256:${'a'.repeat(64)}`);
    expect(documentFromSession(opened('a'.repeat(64)), file).key).toBe(first);
    expect(documentFromSession(opened('b'.repeat(64)), file).key).not.toBe(first);
  });

  it('after an engine restart keeps its name and file, stands where its edits were made again, and asks where to save next', () => {
    const edited = {
      ...documentFromSession(sessionTestSession, { fileName: 'a.pdf', path: '/in/a.pdf' }),
      path: '/out/b.pdf',
      fileName: 'b.pdf',
      savesInPlace: true,
      pageCount: 4,
      dirty: true,
      canUndo: true,
      canRedo: true,
    };
    const next = {
      ...sessionTestSession,
      sessionId: 'session-1',
      artifactRevisionId: 'revision-1-1',
    };
    const reached = {
      artifactRevisionId: 'revision-1-3',
      canUndo: true,
      canRedo: false,
      fileSize: 950,
    };
    expect(restartedDocument(edited, next, reached, true, 'revision-1-2')).toEqual({
      ...edited,
      sessionId: 'session-1',
      revisionId: 'revision-1-3',
      savesInPlace: false,
      pageCount: 4,
      fileSize: 950,
      canUndo: true,
      canRedo: false,
      dirty: true,
    });
    // Nothing made again: the file as opened, clean when that is what was saved; with edits
    // missing, the pages are the session's until the page view counts them.
    expect(restartedDocument(edited, next, null, false, 'revision-1-1')).toMatchObject({
      revisionId: 'revision-1-1',
      pageCount: 3,
      fileSize: 900,
      canUndo: false,
      dirty: false,
    });
    expect(restartedDocument(edited, next, reached, true, null)).toMatchObject({ dirty: true });
  });

  it('moves to the committed revision, unsaved unless it is the saved one', () => {
    const doc = documentFromSession(sessionTestSession, { fileName: 'a.pdf', path: null });
    expect(
      movedDocument(
        doc,
        { artifactRevisionId: 'revision-2-2', canUndo: true, canRedo: false },
        'revision-2-1',
      ),
    ).toEqual({
      revisionId: 'revision-2-2',
      canUndo: true,
      canRedo: false,
      dirty: true,
      pageCount: 3,
    });
    const undone = movedDocument(
      doc,
      { artifactRevisionId: 'revision-2-1', canUndo: false, canRedo: true, pageCount: 4 },
      'revision-2-1',
    );
    expect(undone).toMatchObject({ dirty: false, pageCount: 4 });
  });

  it.each([
    ['/home/u/out/报告.pdf', '报告.pdf'],
    ['C:\\docs\\a.pdf', 'a.pdf'],
  ])('a save to %s renames the tab %s', (path, name) => {
    expect(savedDocument(path)).toEqual({ dirty: false, path, fileName: name, savesInPlace: true });
  });

  it.each([
    ['report.pdf', 'report.pdf'],
    ['REPORT.PDF', 'REPORT.PDF'],
    ['scan', 'scan.pdf'],
    ['  ', '未命名.pdf'],
  ])('save-as proposes %s as %s', (name, proposed) => {
    expect(defaultSaveName(name)).toBe(proposed);
  });
});

describe('files the engine refuses as documents', () => {
  it('opens no tab for them and names each reason in the message table', () => {
    const refused = [
      ['editor_document_not_pdf', '这不是有效的 PDF 文件'],
      ['editor_document_damaged', 'PDF 文件已损坏，无法打开'],
      ['editor_document_password_required', '此 PDF 文件设有打开密码，暂不支持打开'],
    ];
    for (const [code, text] of refused) {
      expect(isRefusedDocument(code)).toBe(true);
      expect(isRefusedDocument({ code: `${code}: detail` })).toBe(true);
      expect(errorMessage(code)).toBe(text);
    }
    expect(isRefusedDocument('sidecar_unavailable')).toBe(false);
    expect(isRefusedDocument('not a code')).toBe(false);
  });
});
