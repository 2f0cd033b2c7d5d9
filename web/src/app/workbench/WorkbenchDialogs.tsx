// The dialogs over the workbench: the Word export, the settings, an update on offer, the sign-in,
// a problem report after a failed save, preview, commit or export, the unsaved changes of closing
// tabs, and the drafts found on opening.
// The dialogs that keep the user's work (unsaved changes, drafts) are part of the first script;
// the others are loaded the first time they are shown.
import type { Dispatch } from 'react';
import { UnsavedChangesDialog } from '../../dialogs/UnsavedChangesDialog';
import type { OpenDocument } from '../../documents/types';
import { DraftOfferDialog } from '../../drafts/DraftOfferDialog';
import type { useAccount } from '../../settings/useAccount';
import type { useUpdates } from '../../settings/useUpdates';
import { lazyScreen } from '../../shared/lazyScreen';
import type { useDraftRestore } from '../drafts/useDraftRestore';
import type { useClosing } from '../saving/useClosing';
import type { useSave } from '../saving/useSave';
import type { useSignIn } from '../saving/useSignIn';
import type { TabCaller } from '../session/documentCallers';
import type { WorkbenchAction, WorkbenchState } from '../shown/workbenchState';
import type { Tab } from '../tabs/tabs';
import type { useProblemReports } from './useProblemReports';

const WordExportDialog = lazyScreen(
  '转换为 Word',
  () => import('../../word/WordExportDialog').then((m) => m.WordExportDialog),
  'floating',
);
const SettingsDialog = lazyScreen(
  '设置',
  () => import('../../settings/SettingsDialog').then((m) => m.SettingsDialog),
  'floating',
);
const UpdateDialog = lazyScreen(
  '更新',
  () => import('../../settings/UpdateDialog').then((m) => m.UpdateDialog),
  'floating',
);
const SignInDialog = lazyScreen(
  '登录',
  () => import('../../dialogs/SignInDialog').then((m) => m.SignInDialog),
  'floating',
);
const ProblemReportDialog = lazyScreen(
  '问题报告',
  () => import('../../dialogs/ProblemReportDialog').then((m) => m.ProblemReportDialog),
  'floating',
);

interface Props {
  // The document shown, which the Word export works on.
  tab: Tab | null;
  doc: OpenDocument | null;
  caller: TabCaller | null;
  shown: Pick<WorkbenchState, 'wordOpen' | 'settingsOpen'>;
  show: Dispatch<WorkbenchAction>;
  account: Pick<ReturnType<typeof useAccount>, 'state' | 'refresh' | 'signOut'>;
  updates: Pick<ReturnType<typeof useUpdates>, 'state' | 'offer' | 'checkNow' | 'dismissOffer'>;
  signIn: Pick<ReturnType<typeof useSignIn>, 'view' | 'signIn' | 'cancel'>;
  saving: Pick<ReturnType<typeof useSave>, 'problem' | 'closeProblem'>;
  problems: Pick<ReturnType<typeof useProblemReports>, 'shown' | 'close'>;
  closing: Pick<
    ReturnType<typeof useClosing>,
    'closing' | 'saveAndClose' | 'discardAndClose' | 'cancel'
  >;
  drafts: Pick<ReturnType<typeof useDraftRestore>, 'offer' | 'accept' | 'discardAll' | 'keep'>;
  currentPage: number;
  ensureSignedIn: () => Promise<boolean>;
  onMessage: (text: string) => void;
}

export function WorkbenchDialogs(props: Props) {
  const { tab, doc, caller, shown, show, account, updates, signIn, closing, drafts } = props;
  const { saving, problems } = props;
  return (
    <>
      {shown.wordOpen && tab && doc && caller && (
        <WordExportDialog
          key={tab.key}
          doc={doc}
          call={caller.call}
          currentPage={props.currentPage}
          ensureSignedIn={props.ensureSignedIn}
          onMessage={props.onMessage}
          onClose={() => show({ type: 'word', open: false })}
        />
      )}
      {shown.settingsOpen && (
        <SettingsDialog
          account={account.state}
          update={updates.state}
          onRefreshAccount={account.refresh}
          onSignIn={() => void signIn.signIn('account')}
          onSignOut={account.signOut}
          onCheckUpdate={updates.checkNow}
          onClose={() => show({ type: 'settings', open: false })}
        />
      )}
      {updates.offer?.upgrade && (
        <UpdateDialog
          offer={{ ...updates.offer, upgrade: updates.offer.upgrade }}
          onDismiss={updates.dismissOffer}
        />
      )}
      {signIn.view && (
        <SignInDialog
          beforeSave={signIn.view.purpose === 'save'}
          qrcode={signIn.view.qrcode}
          error={signIn.view.error}
          onCancel={signIn.cancel}
        />
      )}
      {saving.problem && (
        <ProblemReportDialog problem={saving.problem} onClose={saving.closeProblem} />
      )}
      {problems.shown && !saving.problem && (
        <ProblemReportDialog
          key={problems.shown.input.id}
          problem={problems.shown.input}
          title={problems.shown.title}
          onClose={problems.close}
        />
      )}
      {closing.closing && (
        <UnsavedChangesDialog
          closingWindow={closing.closing.closingWindow}
          names={closing.closing.tabs.map((t) => t.doc?.fileName ?? t.title)}
          onSave={() => void closing.saveAndClose()}
          onDiscard={closing.discardAndClose}
          onCancel={closing.cancel}
        />
      )}
      {drafts.offer && !closing.closing && (
        <DraftOfferDialog
          offer={drafts.offer}
          onRestore={drafts.accept}
          onDiscard={drafts.discardAll}
          onKeep={drafts.keep}
        />
      )}
    </>
  );
}
