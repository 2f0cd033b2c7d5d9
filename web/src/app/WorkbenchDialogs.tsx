// The dialogs over the workbench: the Word export, the settings, an update on offer, the sign-in,
// a problem report after a failed save, preview, commit or export, the unsaved changes of closing
// tabs, and the drafts found on opening.
// The dialogs that keep the user's work (unsaved changes, drafts) are part of the first script;
// the others are loaded the first time they are shown.
import { UnsavedChangesDialog } from '../dialogs/UnsavedChangesDialog';
import { DraftOfferDialog } from '../drafts/DraftOfferDialog';
import { lazyScreen } from '../shared/lazyScreen';
import type { Workbench } from './useWorkbench';

const WordExportDialog = lazyScreen(
  '转换为 Word',
  () => import('../word/WordExportDialog').then((m) => m.WordExportDialog),
  'floating',
);
const SettingsDialog = lazyScreen(
  '设置',
  () => import('../settings/SettingsDialog').then((m) => m.SettingsDialog),
  'floating',
);
const UpdateDialog = lazyScreen(
  '更新',
  () => import('../settings/UpdateDialog').then((m) => m.UpdateDialog),
  'floating',
);
const SignInDialog = lazyScreen(
  '登录',
  () => import('../dialogs/SignInDialog').then((m) => m.SignInDialog),
  'floating',
);
const ProblemReportDialog = lazyScreen(
  '问题报告',
  () => import('../dialogs/ProblemReportDialog').then((m) => m.ProblemReportDialog),
  'floating',
);

export function WorkbenchDialogs({ wb }: { wb: Workbench }) {
  const { tab, doc, caller, shown, show, account, updates, signIn, closing, drafts } = wb;
  return (
    <>
      {shown.wordOpen && tab && doc && caller && (
        <WordExportDialog
          key={tab.key}
          doc={doc}
          call={caller.call}
          currentPage={wb.currentPage}
          ensureSignedIn={wb.ensureSignedIn}
          onMessage={wb.onMessage}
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
      {wb.saving.problem && (
        <ProblemReportDialog problem={wb.saving.problem} onClose={wb.saving.closeProblem} />
      )}
      {wb.problems.shown && !wb.saving.problem && (
        <ProblemReportDialog
          key={wb.problems.shown.input.id}
          problem={wb.problems.shown.input}
          title={wb.problems.shown.title}
          onClose={wb.problems.close}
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
