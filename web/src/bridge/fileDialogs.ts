// The shell's native file dialogs, called straight through the bridge: "dialog:save" and
// "dialog:open" answer the path or paths chosen, or null when the user cancelled.
import { invoke } from './bridge';
import { nullOr, readText, readTexts, type ReplyReader } from './replyReader';

export const readChosenPath: ReplyReader<string | null> = nullOr(
  (reply) => readText(reply) ?? undefined,
);

const readChosenPaths: ReplyReader<string[] | null> = nullOr((reply) =>
  Array.isArray(reply) ? readTexts(reply) : undefined,
);

export const PDF_FILTER = { name: 'PDF', extensions: ['pdf'] };

// A file to write: `defaultPath` proposes its folder and name.
export function chooseSavePath(title: string, defaultPath: string): Promise<string | null> {
  return invoke('dialog:save', readChosenPath, { filters: [PDF_FILTER], defaultPath, title });
}

// PDF files to read, several at once.
export function choosePdfFiles(title: string): Promise<string[] | null> {
  return invoke('dialog:open', readChosenPaths, { multiple: true, filters: [PDF_FILTER], title });
}

// A folder to write files into; `defaultPath` is where the dialog starts.
export function chooseFolder(title: string, defaultPath: string): Promise<string | null> {
  const start = defaultPath === '' ? {} : { defaultPath };
  return invoke('dialog:open', readChosenPath, { directory: true, title, ...start });
}

export const IMAGE_FILTER = { name: '图片', extensions: ['png', 'jpg', 'jpeg'] };

// One picture file to read.
export function chooseImageFile(title: string): Promise<string | null> {
  return invoke('dialog:open', readChosenPath, { filters: [IMAGE_FILTER], title });
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

// One file to read, of the kinds `filters` name.
export function chooseFileToOpen(title: string, filters: FileFilter[]): Promise<string | null> {
  return invoke('dialog:open', readChosenPath, { title, filters, multiple: false });
}

// A file to write, of the kinds `filters` name: `defaultPath` proposes its folder and name.
export function chooseFileToSave(
  title: string,
  filters: FileFilter[],
  defaultPath: string,
): Promise<string | null> {
  return invoke('dialog:save', readChosenPath, { title, filters, defaultPath });
}
