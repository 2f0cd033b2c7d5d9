// The floors of web/src, as the C++ program's layers are for src/, and the lint rules that keep
// them: a module imports only from a floor below its own, never from a folder beside it on its own
// floor, and no modules or folders import each other round a circle. CMake's library links refuse
// an include that runs up in src/; these rules refuse an import that does so here.
//
// A unit is a folder directly under src/ or a file that stands there itself, or a room of a folder
// whose rooms stand on floors of their own (app/: the workspace is too large for one unit, and its
// rooms keep the same rules among themselves). A file of such a folder outside its rooms stands on
// no floor. Style sheets are not checked: one imports nothing, and its classes apply to the whole page whoever imports it.
// Tests are not held to the floors (a test may use whatever it needs to set its case up), but
// nothing imports a test, so none can stand in a circle either.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import ts from 'typescript';

// From the ground up. The folders of one floor stand side by side and import nothing of each
// other.
export const FLOORS = [
  // The command bridge and its reply readers; the error codes and their messages.
  ['bridge', 'errors'],
  // The documents' shapes and what every part reads of them.
  ['documents'],
  // What the features share: small helpers and hooks; the save flow; the task progress.
  ['shared', 'save', 'tasks'],
  // The dialog frame and the dialogs every part may show.
  ['dialogs'],
  // The drafts of unfinished edits, kept across a restart.
  ['drafts'],
  // The page view: pdf.js's documents, then the pages, thumbnails and what is drawn over them.
  ['pdf'],
  ['view'],
  // The side panels and what the feature panels share.
  ['panels'],
  // The features, each in its own folder.
  [
    'objects',
    'annotations',
    'fonts',
    'layers',
    'pages',
    'watermarks',
    'word',
    'agent',
    'settings',
    'replace',
  ],
  // The workspace, in rooms. At the bottom, an open document's engine session (the callers that
  // ask its commands and the journal of edits they keep) and the workbench's keys.
  ['app/session', 'app/keys'],
  // The tabs and the records the page keeps of them.
  ['app/tabs'],
  // Giving documents their edits again after the engine restarted or a run ended without a word;
  // editing a text unit; saving and closing; what is shown around the documents.
  ['app/restart', 'app/editing', 'app/saving', 'app/shown'],
  // Opening documents and the open queue; the restore of drafts; the bars around the documents.
  ['app/opening', 'app/drafts', 'app/frame'],
  // A ready document's workspace: the thumbnails, the pages and what stands beside them.
  ['app/document'],
  // The workbench that holds it all together, and the page's entry.
  ['app/workbench'],
  ['main.tsx'],
];

const SOURCE = /\.(ts|tsx)$/;
const TEST = /\.test\.(ts|tsx)$/;
const RESOLVED = ['', '.ts', '.tsx', '/index.ts', '/index.tsx'];

function isFile(path) {
  return existsSync(path) && statSync(path).isFile();
}

// The file a relative import names, or null for a package or a file that is not there (which
// the type check reports).
function resolveImport(from, specifier) {
  if (!specifier.startsWith('.')) return null;
  const base = resolve(dirname(from), specifier);
  for (const ending of RESOLVED) if (isFile(base + ending)) return base + ending;
  return null;
}

function srcRootOf(file) {
  const parts = file.split(sep);
  const at = parts.lastIndexOf('src');
  return at < 0 ? null : parts.slice(0, at + 1).join(sep);
}

const floorOfUnit = new Map(FLOORS.flatMap((units, floor) => units.map((unit) => [unit, floor])));

// The folders directly under src/ whose rooms are the units.
const roomed = new Set(
  FLOORS.flat()
    .filter((unit) => unit.includes('/'))
    .map((unit) => unit.split('/')[0]),
);

function unitOf(root, file) {
  const parts = relative(root, file).split(sep);
  return roomed.has(parts[0]) && parts.length > 2 ? `${parts[0]}/${parts[1]}` : parts[0];
}

// --- the circles: the import graph of every module under src/, read once a run ---

const graphs = new Map();

function* modules(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) yield* modules(path);
    else if (SOURCE.test(entry.name) && !TEST.test(entry.name)) yield path;
  }
}

// Tarjan's strongly connected components over `edges`: each node mapped to its component's
// number; a component of one node that does not import itself is no circle.
function components(edges) {
  const index = new Map();
  const low = new Map();
  const component = new Map();
  const stack = [];
  const onStack = new Set();
  let next = 0;
  let count = 0;
  const visit = (node) => {
    index.set(node, next);
    low.set(node, next);
    next += 1;
    stack.push(node);
    onStack.add(node);
    for (const target of edges.get(node) ?? []) {
      if (!index.has(target)) {
        visit(target);
        low.set(node, Math.min(low.get(node), low.get(target)));
      } else if (onStack.has(target)) {
        low.set(node, Math.min(low.get(node), index.get(target)));
      }
    }
    if (low.get(node) !== index.get(node)) return;
    for (;;) {
      const member = stack.pop();
      onStack.delete(member);
      component.set(member, count);
      if (member === node) break;
    }
    count += 1;
  };
  for (const node of edges.keys()) if (!index.has(node)) visit(node);
  return component;
}

function circlesOf(root) {
  const known = graphs.get(root);
  if (known) return known;
  const fileEdges = new Map();
  const folderEdges = new Map();
  for (const file of modules(root)) {
    const targets = new Set();
    for (const { fileName } of ts.preProcessFile(readFileSync(file, 'utf8'), true, true)
      .importedFiles) {
      const target = resolveImport(file, fileName);
      if (target && SOURCE.test(target)) targets.add(target);
    }
    fileEdges.set(file, targets);
    const folder = dirname(file);
    const folderTargets = folderEdges.get(folder) ?? new Set();
    for (const target of targets)
      if (dirname(target) !== folder) folderTargets.add(dirname(target));
    folderEdges.set(folder, folderTargets);
  }
  const circles = { files: components(fileEdges), folders: components(folderEdges) };
  graphs.set(root, circles);
  return circles;
}

// --- the rules ---

function importSources(context, check) {
  const visit = (node) => {
    if (node.source?.type === 'Literal' && typeof node.source.value === 'string')
      check(node.source, node.source.value);
  };
  return {
    ImportDeclaration: visit,
    ExportNamedDeclaration: visit,
    ExportAllDeclaration: visit,
    ImportExpression: visit,
  };
}

const downward = {
  meta: {
    type: 'problem',
    docs: { description: 'An import runs down the floors of web/src, never up or sideways.' },
    messages: {
      up: '"{{from}}" stands on floor {{fromFloor}} and may not import "{{to}}" on floor {{toFloor}}: an import runs down the floors (importFloors.js).',
      beside:
        '"{{from}}" and "{{to}}" stand side by side on floor {{fromFloor}} and import nothing of each other (importFloors.js).',
      unplaced: '"{{unit}}" stands on no floor: give it one in importFloors.js.',
    },
    schema: [],
  },
  create(context) {
    const file = context.filename;
    const root = srcRootOf(file);
    if (root === null || TEST.test(file)) return {};
    const from = unitOf(root, file);
    const fromFloor = floorOfUnit.get(from);
    return importSources(context, (node, specifier) => {
      const target = resolveImport(file, specifier);
      if (target === null || !SOURCE.test(target)) return;
      const to = unitOf(root, target);
      if (to === from) return;
      const toFloor = floorOfUnit.get(to);
      if (fromFloor === undefined || toFloor === undefined) {
        const unit = fromFloor === undefined ? from : to;
        context.report({ node, messageId: 'unplaced', data: { unit } });
        return;
      }
      if (toFloor < fromFloor) return;
      const data = { from, to, fromFloor: fromFloor + 1, toFloor: toFloor + 1 };
      context.report({ node, messageId: toFloor === fromFloor ? 'beside' : 'up', data });
    });
  },
};

const noCircle = {
  meta: {
    type: 'problem',
    docs: { description: 'No modules or folders of web/src import each other round a circle.' },
    messages: {
      files:
        'This import closes a circle of modules: "{{from}}" and "{{to}}" import each other, straight or through others.',
      folders:
        'This import closes a circle of folders: "{{from}}/" and "{{to}}/" import each other, straight or through others.',
    },
    schema: [],
  },
  create(context) {
    const file = context.filename;
    const root = srcRootOf(file);
    if (root === null || TEST.test(file)) return {};
    const circles = circlesOf(root);
    const name = (path) => relative(root, path);
    return importSources(context, (node, specifier) => {
      const target = resolveImport(file, specifier);
      if (target === null || !SOURCE.test(target)) return;
      const same = (components, a, b) =>
        components.get(a) !== undefined && components.get(a) === components.get(b);
      if (same(circles.files, file, target)) {
        context.report({ node, messageId: 'files', data: { from: name(file), to: name(target) } });
      } else if (dirname(target) !== dirname(file)) {
        if (same(circles.folders, dirname(file), dirname(target))) {
          const data = { from: name(dirname(file)), to: name(dirname(target)) };
          context.report({ node, messageId: 'folders', data });
        }
      }
    });
  },
};

export default { rules: { downward, 'no-circle': noCircle } };
