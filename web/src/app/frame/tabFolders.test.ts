import { describe, expect, it } from 'vitest';
import { tabFolders, type NamedFile } from './tabFolders';

function tabFoldersOf(...paths: (string | null)[]): (string | undefined)[] {
  const files: NamedFile[] = paths.map((path, i) => ({
    key: `t${i}`,
    name: path?.split('/').pop() ?? 'same.pdf',
    path,
  }));
  const hints = tabFolders(files);
  return files.map((f) => hints.get(f.key));
}

describe('tabFolders', () => {
  it.each([
    ['names of their own need no hint', ['/a/one.pdf', '/b/two.pdf'], [undefined, undefined]],
    ['one folder apart', ['/home/u/a/same.pdf', '/home/u/b/same.pdf'], ['a', 'b']],
    ['the same inner folder', ['/a/x/same.pdf', '/b/x/same.pdf'], ['a/x', 'b/x']],
    ['one path inside the other', ['/x/same.pdf', '/a/x/same.pdf'], ['/x', 'a/x']],
    ['at the root', ['/same.pdf', '/a/same.pdf'], ['/', 'a']],
    ['three of a name', ['/a/same.pdf', '/b/same.pdf', '/c/b/same.pdf'], ['a', '/b', 'c/b']],
    ['a document without a path', [null, '/a/same.pdf'], [undefined, undefined]],
  ])('%s', (_name, paths, expected) => {
    expect(tabFoldersOf(...paths)).toEqual(expected);
  });
});
