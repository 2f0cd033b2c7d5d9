// The floor rules on a small tree of their own: what they refuse, and what they let through.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { Linter } from 'eslint';
import tseslint from 'typescript-eslint';
import { afterAll, describe, expect, it } from 'vitest';
import floors from './importFloors.js';

const root = mkdtempSync(join(tmpdir(), 'floors-'));
afterAll(() => rmSync(root, { recursive: true, force: true }));

// A tree under <root>/src: each file's imports, as written.
const TREE = {
  'bridge/bridge.ts': [],
  'documents/types.ts': ['../bridge/bridge'],
  'bridge/reader.ts': ['../documents/types'],
  'app/workbench/App.tsx': [
    '../../objects/Panel',
    '../../pages/Pages',
    '../session/caller',
    './keys',
  ],
  'app/workbench/keys.ts': [],
  'app/tabs/tabs.ts': ['../session/caller'],
  'app/tabs/TabBar.tsx': ['../workbench/keys'],
  'app/session/caller.ts': ['../keys/keyNames'],
  'app/keys/keyNames.ts': [],
  'app/stray.ts': ['../bridge/bridge'],
  'objects/Panel.tsx': ['../pages/Pages', '../documents/types'],
  'pages/Pages.tsx': ['./pageList'],
  'pages/pageList.ts': ['./pageRows'],
  'pages/pageRows.ts': ['./pageList'],
  'pages/pageRows.test.ts': ['../app/App'],
  'watermarks/Pane.tsx': ['./ai/Assist'],
  'watermarks/ai/Assist.tsx': ['../Row'],
  'watermarks/Row.tsx': [],
  'stray/thing.ts': ['../bridge/bridge'],
  'main.tsx': ['./app/workbench/App', './app.css'],
};
for (const [file, imports] of Object.entries(TREE)) {
  const path = join(root, 'src', file);
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, imports.map((i, n) => `import * as m${n} from '${i}';\n`).join(''));
}
writeFileSync(join(root, 'src', 'app.css'), '');

const linter = new Linter({ cwd: root });
const config = [
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { parser: tseslint.parser },
    plugins: { floors },
    rules: { 'floors/downward': 'error', 'floors/no-circle': 'error' },
  },
];

function problems(file) {
  const path = join(root, 'src', file);
  const code = TREE[file].map((i, n) => `import * as m${n} from '${i}';\n`).join('');
  return linter.verify(code, config, path).map((m) => `${m.ruleId}:${m.messageId}`);
}

describe('the floors of web/src', () => {
  it.each([
    // An import up a floor, which also closes a circle of the two folders.
    ['bridge/reader.ts', ['floors/downward:up', 'floors/no-circle:folders']],
    ['documents/types.ts', ['floors/no-circle:folders']],
    // An import sideways on the feature floor.
    ['objects/Panel.tsx', ['floors/downward:beside']],
    // Modules of one folder that import each other.
    ['pages/pageList.ts', ['floors/no-circle:files']],
    ['pages/pageRows.ts', ['floors/no-circle:files']],
    // Folders of one feature that import each other.
    ['watermarks/ai/Assist.tsx', ['floors/no-circle:folders']],
    ['watermarks/Pane.tsx', ['floors/no-circle:folders']],
    // A folder that stands on no floor.
    ['stray/thing.ts', ['floors/downward:unplaced']],
    // The workspace's rooms are units of their own: one imports down their floors and a room's
    // own modules, never a room above it or beside it, and a file outside the rooms stands on no
    // floor.
    ['app/tabs/TabBar.tsx', ['floors/downward:up']],
    ['app/session/caller.ts', ['floors/downward:beside']],
    ['app/stray.ts', ['floors/downward:unplaced']],
    // Imports down the floors, a style sheet, and a test using what it needs pass.
    ['app/workbench/App.tsx', []],
    ['app/tabs/tabs.ts', []],
    ['main.tsx', []],
    ['pages/pageRows.test.ts', []],
  ])('%s: %j', (file, expected) => {
    expect(problems(file)).toEqual(expected);
  });
});
