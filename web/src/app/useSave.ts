// Saving a document: to its own file, or to one the user picks. Every save first asks whether
// the account is signed in and, when it is not, shows the WeChat QR sign-in and resumes the save
// once it succeeds. A failed save is remembered as a problem the user may report.
import { useCallback, useRef, useState, type Dispatch } from 'react';
import { invoke } from '../bridge/bridge';
import {
  nullOr,
  readIndex,
  readNull,
  readRecord,
  readText,
  type ReplyReader,
} from '../bridge/replyReader';
import { errorText } from '../errors/errorCode';
import { errorMessage } from '../errors/messages';
import { saveWithSignIn } from '../save/saveFlow';
import { readAuthSession, readWechatStart, runWechatSignIn } from '../save/wechatSignIn';
import { defaultSaveName, savedDocument } from './documentSession';
import { newReportId, saveProblem, type ReportInput } from './problemReport';
import type { Tab, TabAction } from './tabs';

export interface SignInView {
  qrcode: string | null;
  // The last failed poll; polling goes on.
  error: string | null;
}

interface SaveDeps {
  tabs: Tab[];
  dispatch: Dispatch<TabAction>;
  onError: (error: unknown) => void;
  onMessage: (text: string) => void;
}

// A save answers the size of the file it wrote.
const readSaved: ReplyReader<number> = (reply) =>
  readIndex(readRecord(reply)?.fileSize) ?? undefined;

// The save dialog answers the path chosen, or null when the user cancelled.
const readChosenPath = nullOr((reply) => readText(reply) ?? undefined);

const sleep = (ms: number) => new Promise<void>((resolve) => window.setTimeout(resolve, ms));

export function useSave(deps: SaveDeps) {
  const latest = useRef(deps);
  latest.current = deps;
  const [signIn, setSignIn] = useState<SignInView | null>(null);
  const [problem, setProblem] = useState<ReportInput | null>(null);
  const [saving, setSaving] = useState<string | null>(null);
  const signInAbort = useRef<AbortController | null>(null);

  const runSignIn = useCallback(async () => {
    const abort = new AbortController();
    signInAbort.current = abort;
    setSignIn({ qrcode: null, error: null });
    try {
      return await runWechatSignIn({
        start: () => invoke('auth_wechat_start', readWechatStart),
        poll: (ticket) => invoke('auth_wechat_poll', readAuthSession, { ticket }),
        onCode: (qrcode) => setSignIn({ qrcode, error: null }),
        onError: (error) =>
          setSignIn((shown) => ({ qrcode: shown?.qrcode ?? null, error: errorMessage(error) })),
        sleep,
        signal: abort.signal,
      });
    } finally {
      signInAbort.current = null;
      setSignIn(null);
    }
  }, []);

  const cancelSignIn = useCallback(() => signInAbort.current?.abort(), []);

  const offerReport = useCallback(async (error: unknown, fileName: string) => {
    const input = saveProblem(errorText(error) ?? String(error), fileName, newReportId);
    try {
      await invoke('report_remember', readNull, { input });
    } catch {
      // The report can still be sent from this dialog; only a later restart would forget it.
    }
    setProblem(input);
  }, []);

  const save = useCallback(
    async (tab: Tab, asNewFile: boolean) => {
      const doc = tab.doc;
      if (!doc || saving) return;
      // A file opened here has never been saved by this program: its first save names a file.
      const needsPath = asNewFile || doc.path === null;
      let path: string | null = null;
      const revision = doc.revisionId;
      setSaving(tab.key);
      const outcome = await saveWithSignIn({
        isSignedIn: async () => (await invoke('auth_session', readAuthSession)).authenticated,
        signIn: runSignIn,
        chooseDestination: needsPath
          ? async () => {
              path = await invoke('dialog:save', readChosenPath, {
                filters: [{ name: 'PDF', extensions: ['pdf'] }],
                // A document saved before proposes its own file, so the dialog opens in its folder.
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
      setSaving(null);
      if (outcome.status === 'cancelled') {
        if (outcome.reason === 'sign-in')
          latest.current.onMessage('已取消保存：需要登录后才能保存。');
      } else if (outcome.status === 'failed') {
        latest.current.onError(outcome.error);
        void offerReport(outcome.error, doc.fileName);
      } else {
        // Edits committed while the file was written are still unsaved.
        const now = latest.current.tabs.find((t) => t.key === tab.key)?.doc;
        const change = { ...savedDocument(path), dirty: now ? now.revisionId !== revision : false };
        latest.current.dispatch({
          type: 'update',
          key: tab.key,
          change: { savedRevisionId: revision },
        });
        latest.current.dispatch({ type: 'doc', key: tab.key, change });
        latest.current.onMessage(`已保存：${change.fileName ?? doc.fileName}`);
      }
    },
    [saving, runSignIn, offerReport],
  );

  return { save, saving, signIn, cancelSignIn, problem, closeProblem: () => setProblem(null) };
}
