// The shell's native file dialogs, as the panels that import and export files use them: null
// when the user cancels.
import { invoke } from '../bridge/bridge';
import { nullOr, readText } from '../bridge/replyReader';

export interface FileFilter {
  name: string;
  extensions: string[];
}

const readChosenPath = nullOr((reply) => readText(reply) ?? undefined);

export function chooseFileToOpen(title: string, filters: FileFilter[]): Promise<string | null> {
  return invoke('dialog:open', readChosenPath, { title, filters, multiple: false });
}

export function chooseFileToSave(
  title: string,
  filters: FileFilter[],
  defaultPath: string,
): Promise<string | null> {
  return invoke('dialog:save', readChosenPath, { title, filters, defaultPath });
}
