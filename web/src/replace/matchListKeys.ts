// The keys that move the choice through the match list: the next or previous match, the first or
// the last. They go from match to match over the page headings, so that a list of thousands, of
// which only the rows in view exist, is walked without the mouse.

// The match chosen after `key`, or undefined when the key is not one of the list's. With none
// chosen, a step down starts at the first match and a step up at the last.
export function matchAfterKey(
  key: string,
  chosen: number | null,
  count: number,
): number | undefined {
  if (count === 0) return undefined;
  const last = count - 1;
  const clamp = (index: number) => Math.min(last, Math.max(0, index));
  switch (key) {
    case 'ArrowDown':
      return chosen === null ? 0 : clamp(chosen + 1);
    case 'ArrowUp':
      return chosen === null ? last : clamp(chosen - 1);
    case 'Home':
      return 0;
    case 'End':
      return last;
    default:
      return undefined;
  }
}
