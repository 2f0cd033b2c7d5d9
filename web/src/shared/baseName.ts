// The last part of a path: the file's name, as the messages and tabs show it.
export function baseName(path: string): string {
  const parts = path.split(/[\\/]/);
  const last = parts.at(-1) ?? '';
  return last === '' ? path : last;
}
