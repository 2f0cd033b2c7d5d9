// Saving a document: to its own file, or to one the user picks. Every save first asks whether
// the account is signed in and, when it is not, shows the WeChat QR sign-in and resumes the save
// once it succeeds. A file only opened here is not written over unasked: its first save asks
// where, proposing the file itself (its folder and name). A failed save is remembered as a
// problem the user may report.
import { useCallback, useRef, useState, type Dispatch } from 'react';
import { invoke } from '../../bridge/bridge';
import { readChosenPath } from '../../bridge/fileDialogs';
import { readIndex, readNull, readRecord, type ReplyReader } from '../../bridge/replyReader';
import { errorText } from '../../errors/errorCode';
import { saveWithSignIn } from '../../save/saveFlow';
import { readAuthSession, type AuthSession } from '../../save/wechatSignIn';
import { saveProblem, type ReportInput } from '../../shared/problemReport';
import { newUuid } from '../../shared/uuid';
import { defaultSaveName, savedDocument } from '../session/documentSession';
import type { Tab, TabAction } from '../tabs/tabs';
import type { SignInPurpose } from './useSignIn';

// How a save ended, for whoever waits on it (closing a tab after saving it).
export type SaveResult = 'saved' | 'cancelled' | 'failed';

interface SaveDeps {
  tabs: Tab[];
  dispatch: Dispatch<TabAction>;
  signIn: (purpose: SignInPurpose) => Promise<AuthSession | null>;
  onError: (error: unknown) => void;
  onMessage: (text: string) => void;
  // The document of the tab was written at this revision, to the file `path`.
  onSaved: (tabKey: string, revisionId: string, text: string, path: string | null) => void;
}

// A save answers the size of the file it wrote.
const readSaved: ReplyReader<number> = (reply) =>
  readIndex(readRecord(reply)?.fileSize) ?? undefined;

export function useSave(deps: SaveDeps) {
  const latest = useRef(deps);
  latest.current = deps;
  const [problem, setProblem] = useState<ReportInput | null>(null);
  const [saving, setSaving] = useState<string | null>(null);
  const savingNow = useRef(false);

  const offerReport = useCallback(async (error: unknown, fileName: string) => {
    const input = saveProblem(errorText(error) ?? String(error), fileName, newUuid);
    try {
      await invoke('report_remember', readNull, { input });
    } catch {
      // The report can still be sent from this dialog; only a later restart would forget it.
    }
    setProblem(input);
  }, []);

  const save = useCallback(
    async (tab: Tab, asNewFile: boolean): Promise<SaveResult> => {
      const doc = tab.doc;
      if (!doc || savingNow.current) return 'cancelled';
      // A tab that is not ready has no session holding its document: an engine restart left it
      // without one until it is open again (and the new engine may give its old id to another).
      if (tab.status !== 'ready') {
        latest.current.onMessage('文档正在重新打开，请稍后再保存。');
        return 'cancelled';
      }
      const needsPath = asNewFile || !doc.savesInPlace;
      let path: string | null = null;
      const revision = doc.revisionId;
      savingNow.current = true;
      setSaving(tab.key);
      const outcome = await saveWithSignIn({
        isSignedIn: async () => (await invoke('auth_session', readAuthSession)).authenticated,
        signIn: async () => (await latest.current.signIn('save')) !== null,
        chooseDestination: needsPath
          ? async () => {
              path = await invoke('dialog:save', readChosenPath, {
                filters: [{ name: 'PDF', extensions: ['pdf'] }],
                // The document's own file is proposed, so the dialog opens in its folder.
                defaultPath: doc.path ?? defaultSaveName(doc.fileName),
                title: '另存为',
              });
              return path !== null;
            }
          : undefined,
        save: () =>
          path === null
            ? invoke('editor_save_pdf', readSaved, { sessionId: doc.sessionId })
            : invoke('editor_save_pdf_as', readSaved, {
                sessionId: doc.sessionId,
                outputPath: path,
              }),
      });
      savingNow.current = false;
      setSaving(null);
      if (outcome.status === 'cancelled') {
        if (outcome.reason === 'sign-in')
          latest.current.onMessage('已取消保存：需要登录后才能保存。');
        return 'cancelled';
      }
      if (outcome.status === 'failed') {
        latest.current.onError(outcome.error);
        void offerReport(outcome.error, doc.fileName);
        return 'failed';
      }
      // Edits committed while the file was written are still unsaved.
      const now = latest.current.tabs.find((t) => t.key === tab.key)?.doc;
      const change = { ...savedDocument(path), dirty: now ? now.revisionId !== revision : false };
      latest.current.dispatch({
        type: 'update',
        key: tab.key,
        change: { savedRevisionId: revision },
      });
      latest.current.dispatch({ type: 'doc', key: tab.key, change });
      const text = `已保存：${change.fileName ?? doc.fileName}`;
      latest.current.onSaved(tab.key, revision, text, change.path ?? doc.path);
      return 'saved';
    },
    [offerReport],
  );

  return { save, saving, problem, closeProblem: () => setProblem(null) };
}
