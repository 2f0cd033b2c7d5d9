// The dialogs over the workbench: the Word export, the settings, an update on offer, the sign-in,
// a problem report after a failed save, preview, commit or export, the unsaved changes of closing
// tabs, and the drafts found on opening.
import { ProblemReportDialog } from '../dialogs/ProblemReportDialog';
import { SignInDialog } from '../dialogs/SignInDialog';
import { UnsavedChangesDialog } from '../dialogs/UnsavedChangesDialog';
import { DraftOfferDialog } from '../drafts/DraftOfferDialog';
import { SettingsDialog } from '../settings/SettingsDialog';
import { UpdateDialog } from '../settings/UpdateDialog';
import { WordExportDialog } from '../word/WordExportDialog';
import type { Workbench } from './useWorkbench';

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
