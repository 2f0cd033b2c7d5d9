// A change made to pdf.js's worker as the build copies it (vite.config.js), not code of the page.
//
// pdf.js finds page k by walking the page tree from its root, reading every kid before k to learn
// whether it is a page or a subtree; it also asks for the last page at every open, to check the
// page count. A flat tree, where the root's kids are the pages themselves (what qpdf, and so the
// engine, writes, as do Ghostscript and others), is thus read whole at every open: every
// page dictionary of a 20,000-page file parsed and kept, some tens of MB of the web process.
//
// When the root counts exactly as many pages as it has kids, every kid holds one page (unless an
// empty subtree and a larger one make up for each other, which no writer does), so a kid k that is
// a page dictionary is page k: it is read directly, and the walk is left to do everything else as
// before. The other way round, the page a link or an outline entry names is at its place among the
// kids, which the walk at the open used to have found for every page.

// The two statements the lookups go after: the start of the catalog's lookup of a page by its
// index, and its lookup of an index by the page, past that one's own cache.
const INSERTIONS = [
  {
    after: '  async getPageDict(pageIndex) {\n',
    code: '    const flat = await flatTreePageDict(this, pageIndex);\n    if (flat) return flat;\n',
  },
  {
    after:
      '  getPageIndex(pageRef) {\n' +
      '    const cachedPageIndex = this.pageIndexCache.get(pageRef);\n' +
      '    if (cachedPageIndex !== undefined) {\n' +
      '      return Promise.resolve(cachedPageIndex);\n' +
      '    }\n',
    code:
      '    const flatIndex = flatTreePageIndex(this, pageRef);\n' +
      '    if (flatIndex >= 0) return Promise.resolve(flatIndex);\n',
  },
];

// The lookups themselves, added at the end of the worker's module, where the classes they name
// (Dict, Ref) and isName are the module's own. The index of each page of a flat tree is found
// once per catalog, so that an outline of many entries costs one pass over the kids.
const FLAT_LOOKUPS = `
function flatTreeKids(catalog) {
  let root;
  try {
    root = catalog.toplevelPagesDict;
  } catch {
    return null;
  }
  const count = root.getRaw("Count");
  const kids = root.getRaw("Kids");
  if (!Number.isInteger(count) || !Array.isArray(kids) || kids.length !== count) return null;
  return kids;
}

async function flatTreePageDict(catalog, pageIndex) {
  const kids = flatTreeKids(catalog);
  if (!kids || !Number.isInteger(pageIndex) || pageIndex < 0 || pageIndex >= kids.length)
    return null;
  const ref = kids[pageIndex];
  if (!(ref instanceof Ref)) return null;
  const page = await catalog.xref.fetchAsync(ref);
  if (!(page instanceof Dict)) return null;
  let type = page.getRaw("Type");
  if (type instanceof Ref) type = await catalog.xref.fetchAsync(type);
  return isName(type, "Page") ? [page, ref] : null;
}

const flatTreeIndexes = new WeakMap();

function flatTreePageIndex(catalog, pageRef) {
  if (!(pageRef instanceof Ref)) return -1;
  let indexes = flatTreeIndexes.get(catalog);
  if (indexes === undefined) {
    const kids = flatTreeKids(catalog);
    indexes = null;
    if (kids) {
      indexes = new Map();
      kids.forEach((kid, index) => {
        if (kid instanceof Ref && !indexes.has(kid.toString())) indexes.set(kid.toString(), index);
      });
    }
    flatTreeIndexes.set(catalog, indexes);
  }
  return indexes?.get(pageRef.toString()) ?? -1;
}
`;

// The worker's source with the lookups in place; throws when the worker is not the one this was
// written against, so that a new pdf.js cannot lose the change unnoticed.
export function patchPdfWorker(source: string): string {
  let patched = source;
  for (const { after, code } of INSERTIONS) {
    const at = patched.indexOf(after);
    if (at < 0 || patched.includes(after, at + 1))
      throw new Error(
        `pdf.js worker: "${after.trim().split('\n')[0] ?? ''}" not found exactly once`,
      );
    patched = patched.slice(0, at + after.length) + code + patched.slice(at + after.length);
  }
  // The source map that pdf.js names describes the file before the change.
  return patched.replace(/^\/\/# sourceMappingURL=.*$/m, '') + FLAT_LOOKUPS;
}
