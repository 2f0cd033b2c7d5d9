// The pages a range text names, in its order ("3-1" counts down); none when the text is not a
// list of pages and runs of pages within 1 to `pageCount`.
export function parsePageRange(text: string, pageCount: number): number[] | null {
  const parts = text.split(/[,，、]/).map((part) => part.trim());
  if (parts.every((part) => part === '')) return null;
  const pages: number[] = [];
  for (const part of parts) {
    if (part === '') continue;
    const run = /^(\d+)\s*(?:[-~–—～－]\s*(\d+))?$/.exec(part);
    if (!run) return null;
    const from = Number(run[1]);
    const to = run[2] === undefined ? from : Number(run[2]);
    if (from < 1 || to < 1 || from > pageCount || to > pageCount) return null;
    const step = from <= to ? 1 : -1;
    for (let page = from; page !== to + step; page += step) pages.push(page);
  }
  return pages;
}
