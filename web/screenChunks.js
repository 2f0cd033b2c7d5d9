// The script chunks of the screens the first page does not need (see src/shared/lazyScreen.tsx).
// The shell embeds a fixed list of files, so the chunks' names are fixed too: each screen's chunk
// is named after the module its dynamic import loads, and what two or more screens share but the
// first script does not hold goes into one chunk, "shared". chunks.txt lists them; the build fails
// when what it writes differs from that list, so a chunk nobody listed fails the build, not the
// user, and src/ui/CMakeLists.txt embeds exactly what the list names.
import { readFileSync } from 'node:fs';

export const SHARED_CHUNK = 'shared';

// The chunk files chunks.txt names for a build with the environment `env`: "chunks/<name>.js",
// one a line, followed by the name of a build switch where only a build with that switch on
// ("1") writes the chunk; "#" starts a comment.
export function readChunkList(file, env) {
  return readFileSync(file, 'utf8')
    .split('\n')
    .map((line) => line.replace(/#.*/, '').trim().split(/\s+/))
    .filter(([name, onlyWith]) => name !== '' && (!onlyWith || env[onlyWith] === '1'))
    .map(([name]) => name);
}

// Why the chunks written differ from those listed, or nothing when they are the same.
export function chunkListProblems(written, listed) {
  const problems = [];
  const listedSet = new Set(listed);
  const writtenSet = new Set(written);
  for (const name of written)
    if (!listedSet.has(name)) problems.push(`${name} is written but not listed in chunks.txt`);
  for (const name of listed)
    if (!writtenSet.has(name)) problems.push(`${name} is listed in chunks.txt but not written`);
  return problems;
}

// The closure of `from` over static imports.
function staticClosure(from, moduleInfo) {
  const seen = new Set();
  const pending = [...from];
  while (pending.length > 0) {
    const id = pending.pop();
    if (seen.has(id)) continue;
    seen.add(id);
    const info = moduleInfo(id);
    if (info) pending.push(...info.importedIds);
  }
  return seen;
}

// rollup's manualChunks. What the entry imports, directly or not, is the first script (a manual
// chunk that holds the entry module is the entry's chunk, app.js); a module outside it that two
// or more screens import goes into the shared chunk; every other module goes with the one screen
// that needs it. The first script is named too, as otherwise the shared chunk would pull in what
// it uses of the first script's modules and the first script would then import the shared chunk.
export function screenChunkOf(firstScript) {
  let chunkOf = null;
  return (id, { getModuleIds, getModuleInfo }) => {
    chunkOf ??= assignChunks([...getModuleIds()], getModuleInfo, firstScript);
    return chunkOf.get(id);
  };
}

function assignChunks(ids, getModuleInfo, firstScript) {
  const entries = ids.filter((m) => getModuleInfo(m)?.isEntry);
  const screens = new Set(ids.filter((m) => (getModuleInfo(m)?.dynamicImporters.length ?? 0) > 0));
  const first = staticClosure(entries, getModuleInfo);
  const users = new Map();
  for (const screen of screens) {
    if (first.has(screen)) continue;
    for (const m of staticClosure([screen], getModuleInfo)) {
      if (first.has(m) || screens.has(m)) continue;
      users.set(m, (users.get(m) ?? 0) + 1);
    }
  }
  const chunkOf = new Map([...first].map((m) => [m, firstScript]));
  for (const [m, count] of users) if (count > 1) chunkOf.set(m, SHARED_CHUNK);
  return chunkOf;
}

// The plugin that compares the chunks written with the list.
export function checkedChunkList(listFile) {
  return {
    name: 'checked-chunk-list',
    apply: 'build',
    generateBundle(_options, bundle) {
      const written = Object.values(bundle)
        .filter((file) => file.type === 'chunk' && !file.isEntry)
        .map((file) => file.fileName);
      const problems = chunkListProblems(written, readChunkList(listFile, process.env));
      if (problems.length > 0)
        this.error(`the script chunks differ from chunks.txt:\n${problems.join('\n')}`);
    },
  };
}
