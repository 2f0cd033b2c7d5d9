// The document's outline (its bookmarks) as the outline panel shows it: a tree of titles, each
// with the page it leads to, read from the PDF pdf.js has open. A bookmark's destination is named
// or explicit; its first element is the page, by reference or by index.

// What the panel needs of pdf.js's document.
export interface OutlineSource {
  getOutline: () => Promise<RawOutlineItem[] | null>;
  getDestination: (id: string) => Promise<unknown[] | null>;
  getPageIndex: (ref: { num: number; gen: number }) => Promise<number>;
}

export interface RawOutlineItem {
  title: string;
  dest: string | unknown[] | null;
  items: RawOutlineItem[];
}

export interface OutlineEntry {
  // Unique within the tree: the path of positions from the top ("0.2.1").
  key: string;
  title: string;
  // 0-based; none for a bookmark that leads to no page (a link, a broken destination).
  pageIndex: number | null;
  children: OutlineEntry[];
}

// A malformed outline may nest without end; no real one is this deep.
const DEEPEST = 32;

function isRef(value: unknown): value is { num: number; gen: number } {
  const v = value as { num?: unknown; gen?: unknown } | null;
  return (
    typeof v === 'object' && v !== null && typeof v.num === 'number' && typeof v.gen === 'number'
  );
}

async function pageOf(source: OutlineSource, dest: RawOutlineItem['dest']): Promise<number | null> {
  try {
    const explicit = typeof dest === 'string' ? await source.getDestination(dest) : dest;
    const target = Array.isArray(explicit) ? explicit[0] : null;
    if (isRef(target)) return await source.getPageIndex(target);
    if (typeof target === 'number' && Number.isInteger(target) && target >= 0) return target;
    return null;
  } catch {
    return null;
  }
}

async function entriesOf(
  source: OutlineSource,
  items: RawOutlineItem[],
  prefix: string,
  depth: number,
): Promise<OutlineEntry[]> {
  if (depth >= DEEPEST) return [];
  return Promise.all(
    items.map(async (item, position) => {
      const key = prefix === '' ? `${position}` : `${prefix}.${position}`;
      return {
        key,
        title:
          typeof item.title === 'string' && item.title.trim() !== '' ? item.title : '（无标题）',
        pageIndex: await pageOf(source, item.dest),
        children: await entriesOf(
          source,
          Array.isArray(item.items) ? item.items : [],
          key,
          depth + 1,
        ),
      };
    }),
  );
}

export async function readOutline(source: OutlineSource): Promise<OutlineEntry[]> {
  const items = await source.getOutline();
  return items ? entriesOf(source, items, '', 0) : [];
}
