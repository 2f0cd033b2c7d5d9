// The page number the user typed (1-based, as shown) as a 0-based page index, or null when it
// names no page of the document.
export function pageIndexOfInput(text: string, pageCount: number): number | null {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const number = Number(trimmed);
  if (number < 1 || number > pageCount) return null;
  return number - 1;
}
