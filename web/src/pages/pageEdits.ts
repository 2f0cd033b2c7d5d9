// The page panel's edits as the engine takes them: a page edit (`PageMutationRequest`, pages
// 1-based), the new order a drag makes, and the pages an edit acts on. Page indexes on screen are
// 0-based; every request counts from 1.

export type PageMutation =
  | { operation: 'reorder'; order: number[] }
  | { operation: 'rotate'; pages: number[]; degrees: 90 }
  | { operation: 'delete'; pages: number[] }
  | { operation: 'insert_blank'; afterPage: number };

// The selected pages as 1-based numbers, ascending.
export function pageNumbers(selected: Iterable<number>): number[] {
  return [...new Set(selected)].sort((a, b) => a - b).map((index) => index + 1);
}

// The order after the pages `moved` (0-based indexes) are taken out and put, in their own order,
// before the page that stood at `before` (0 to `count`; `count` is the end). None when nothing
// moves: no page, a page outside the document, or an order that comes out as it was.
export function movedOrder(
  count: number,
  moved: Iterable<number>,
  before: number,
): number[] | null {
  const taken = [...new Set(moved)].sort((a, b) => a - b);
  if (taken.length === 0 || taken.some((i) => i < 0 || i >= count)) return null;
  if (before < 0 || before > count) return null;
  const set = new Set(taken);
  const rest: number[] = [];
  let insertAt = 0;
  for (let i = 0; i < count; i += 1) {
    if (i === before) insertAt = rest.length;
    if (!set.has(i)) rest.push(i);
  }
  if (before === count) insertAt = rest.length;
  const order = [...rest.slice(0, insertAt), ...taken, ...rest.slice(insertAt)];
  if (order.every((page, i) => page === i)) return null;
  return order.map((index) => index + 1);
}

export function reorderRequest(order: number[]): PageMutation {
  return { operation: 'reorder', order };
}

export function rotateRequest(selected: Iterable<number>): PageMutation | null {
  const pages = pageNumbers(selected);
  return pages.length === 0 ? null : { operation: 'rotate', pages, degrees: 90 };
}

// A document keeps at least one page: deleting all of them is refused here.
export function deleteRequest(selected: Iterable<number>, count: number): PageMutation | null {
  const pages = pageNumbers(selected).filter((page) => page <= count);
  return pages.length === 0 || pages.length >= count ? null : { operation: 'delete', pages };
}

// The blank page goes after the highest selected page, else after the page shown.
export function insertBlankRequest(selected: Iterable<number>, currentPage: number): PageMutation {
  const pages = pageNumbers(selected);
  return { operation: 'insert_blank', afterPage: pages.at(-1) ?? currentPage + 1 };
}

// What the panel says of a candidate before it is committed.
export function describeMutation(mutation: PageMutation): string {
  switch (mutation.operation) {
    case 'reorder':
      return '调整页面顺序';
    case 'rotate':
      return `旋转 ${mutation.pages.length} 页`;
    case 'delete':
      return `删除 ${mutation.pages.length} 页`;
    case 'insert_blank':
      return `在第 ${mutation.afterPage} 页后插入空白页`;
  }
}
