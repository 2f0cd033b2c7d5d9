// Exporting pages to Word: the user chooses the pages and the way of converting (keeping the
// page layout, or re-flowing the text, optionally in the styles of a Word file), the engine
// converts them while the dialog shows how far it got (and can stop it), and each file it made is
// saved where the user says. Saving needs an account: signed out, the sign-in comes first. The
// setup, the progress and the buttons are components of their own over useWordExport.
import { Dialog } from '../dialogs/Dialog';
import { useWordExport, type WordExportProps } from './useWordExport';
import { WordActions } from './WordActions';
import { anySaving } from './wordExportState';
import { WordProgress } from './WordProgress';
import { WordSetup } from './WordSetup';
import './word.css';

export function WordExportDialog(props: WordExportProps) {
  const flow = useWordExport(props);
  const close = props.onClose;
  const busy = anySaving(flow.state) || flow.state.styleBusy;
  return (
    <Dialog
      name="word-export"
      title="导出为 Word"
      onClose={busy ? undefined : close}
      actions={<WordActions flow={flow} close={close} />}
    >
      {!flow.started && <WordSetup flow={flow} doc={props.doc} currentPage={props.currentPage} />}
      {flow.started && <WordProgress flow={flow} />}
    </Dialog>
  );
}
