// A change made to pdf.js's worker as the build copies it (vite.config.js), not code of the page.
//
// pdf.js finds page k by walking the page tree from its root, reading every kid before k to learn
// whether it is a page or a subtree; it also asks for the last page at every open, to check the
// page count. A flat tree, where the root's kids are the pages themselves (what qpdf, and so the
// engine, Ghostscript and many office programs write), is thus read whole at every open: every
// page dictionary of a 20,000-page file parsed and kept, some tens of MB of the web process.
//
// When the root counts exactly as many pages as it has kids, every kid holds one page (unless an
// empty subtree and a larger one make up for each other, which no writer does), so a kid k that is
// a page dictionary is page k: it is read directly, and the walk is left to do everything else as
// before.

// Where the lookup goes: the first statement of the catalog's page lookup.
const LOOKUP_START = '  async getPageDict(pageIndex) {\n';

// The lookup itself, added at the end of the worker's module, where the classes it names (Dict,
// Ref) and isName are the module's own.
const FLAT_LOOKUP = `
async function flatTreePageDict(catalog, pageIndex) {
  let root;
  try {
    root = catalog.toplevelPagesDict;
  } catch {
    return null;
  }
  const count = root.getRaw("Count");
  const kids = root.getRaw("Kids");
  if (!Number.isInteger(count) || !Array.isArray(kids) || kids.length !== count) return null;
  if (!Number.isInteger(pageIndex) || pageIndex < 0 || pageIndex >= count) return null;
  const ref = kids[pageIndex];
  if (!(ref instanceof Ref)) return null;
  const page = await catalog.xref.fetchAsync(ref);
  if (!(page instanceof Dict)) return null;
  let type = page.getRaw("Type");
  if (type instanceof Ref) type = await catalog.xref.fetchAsync(type);
  return isName(type, "Page") ? [page, ref] : null;
}
`;

// The worker's source with the lookup in place; throws when the worker is not the one this was
// written against, so that a new pdf.js cannot lose the change unnoticed.
export function patchPdfWorker(source: string): string {
  const at = source.indexOf(LOOKUP_START);
  if (at < 0 || source.includes(LOOKUP_START, at + 1))
    throw new Error("pdf.js worker: the catalog's page lookup was not found exactly once");
  const head = source.slice(0, at + LOOKUP_START.length);
  // The source map that pdf.js names describes the file before the change.
  const rest = source.slice(at + LOOKUP_START.length).replace(/^\/\/# sourceMappingURL=.*$/m, '');
  const direct =
    '    const flat = await flatTreePageDict(this, pageIndex);\n' + '    if (flat) return flat;\n';
  return head + direct + rest + FLAT_LOOKUP;
}
