// Two open files of one name are told apart by where they are: each gets the shortest tail of its
// folder path that no other file of that name shares ("reports/2024" beside "drafts/2024").
// Files whose name is theirs alone, and documents without a path, get no folder hint.

export interface NamedFile {
  key: string;
  name: string;
  path: string | null;
}

// The folders of a path from the innermost outwards; the root, where the path begins with one,
// as a last empty folder.
function foldersInward(path: string): string[] {
  const parts = path.split(/[\\/]/);
  parts.pop(); // the file's own name
  const rooted = parts[0] === '';
  const folders = parts.filter((p) => p !== '').reverse();
  return rooted ? [...folders, ''] : folders;
}

function tail(folders: string[], depth: number): string {
  return folders.slice(0, depth).reverse().join('/') || '/';
}

export function tabFolders(files: readonly NamedFile[]): Map<string, string> {
  const hints = new Map<string, string>();
  const byName = new Map<string, { key: string; folders: string[] }[]>();
  for (const file of files) {
    if (file.path === null) continue;
    const group = byName.get(file.name) ?? [];
    group.push({ key: file.key, folders: foldersInward(file.path) });
    byName.set(file.name, group);
  }
  for (const group of byName.values()) {
    if (group.length < 2) continue;
    const deepest = Math.max(...group.map((g) => g.folders.length), 1);
    for (const file of group) {
      let depth = 1;
      while (
        depth < deepest &&
        group.some(
          (other) => other !== file && tail(other.folders, depth) === tail(file.folders, depth),
        )
      )
        depth += 1;
      hints.set(file.key, tail(file.folders, depth));
    }
  }
  return hints;
}
