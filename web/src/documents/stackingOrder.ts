// Where a new object of a text preview batch goes among what the batch adds to its page. An
// operation made without knowing what else is in its batch asks for the top with `ON_TOP`; the
// batch is numbered before it is sent, since the engine takes a small position per page, not a
// mark.
export const ON_TOP = Number.MAX_SAFE_INTEGER;

interface Stacked {
  page: number;
  stackingOrder: number;
}

function stacked(operation: unknown): operation is Stacked {
  if (typeof operation !== 'object' || operation === null) return false;
  const { page, stackingOrder } = operation as Record<string, unknown>;
  return typeof page === 'number' && typeof stackingOrder === 'number';
}

// The operations in their order, those of each page that carry a page and a stacking order
// numbered 0, 1, 2 ... from background to foreground: by the order they asked for, an operation
// asking for the same place as an earlier one of its page going above it. Others are unchanged.
export function numberStacking<T>(operations: readonly T[]): T[] {
  const byPage = new Map<number, { at: number; asked: number }[]>();
  operations.forEach((operation, at) => {
    if (!stacked(operation)) return;
    const page = byPage.get(operation.page) ?? [];
    page.push({ at, asked: operation.stackingOrder });
    byPage.set(operation.page, page);
  });
  const numbered = new Map<number, number>();
  for (const page of byPage.values()) {
    page.sort((a, b) => a.asked - b.asked || a.at - b.at);
    page.forEach(({ at }, position) => numbered.set(at, position));
  }
  return operations.map((operation, at) => {
    const position = numbered.get(at);
    return position === undefined ? operation : { ...operation, stackingOrder: position };
  });
}
