// Finds the first part of a call's arguments that cannot reach the shell as the same JSON value.
// JSON.stringify would quietly drop a function or a symbol, turn undefined in an array or a
// non-finite number into null and a Map into {}, and throw on a cycle or a bigint; the shell's
// reader refuses nesting past its limit. Refusing here, with the place named, keeps every call's
// arguments what the caller meant and every call settled.

// The shell reads at most 127 nested arrays and objects; the envelope {command, payload} is one.
export const MAX_PAYLOAD_DEPTH = 126;

// A path in the form a reader of the error finds it by: args.pages[3].text
function childPath(path: string, key: string | number): string {
  if (typeof key === 'number') return `${path}[${key}]`;
  return /^[A-Za-z_$][\w$]*$/.test(key) ? `${path}.${key}` : `${path}[${JSON.stringify(key)}]`;
}

function describeObject(value: object): string | null {
  if (Array.isArray(value)) return null;
  const proto: unknown = Object.getPrototypeOf(value);
  if (proto === Object.prototype || proto === null) return null;
  const name = (value as { constructor?: { name?: unknown } }).constructor?.name;
  return `is a ${typeof name === 'string' && name ? name : 'non-plain object'}, not a plain object`;
}

// `inArray`: undefined in an object's member is left out as JSON leaves it; in an array it
// would silently become null, which changes the positions' meaning.
function scalarProblem(value: unknown, inArray: boolean): string | null {
  switch (typeof value) {
    case 'string':
    case 'boolean':
      return null;
    case 'number':
      return Number.isFinite(value) ? null : `is ${String(value)}, not a finite number`;
    case 'undefined':
      return inArray ? 'is undefined inside an array' : null;
    case 'function':
      return 'is a function';
    case 'symbol':
      return 'is a symbol';
    case 'bigint':
      return 'is a bigint';
    default:
      return null;
  }
}

// Walks the value; `open` holds the objects on the current path to tell a cycle from a value
// that merely appears twice.
function findProblem(
  value: unknown,
  path: string,
  depth: number,
  inArray: boolean,
  open: Set<object>,
): string | null {
  if (value === null || typeof value !== 'object') {
    const problem = scalarProblem(value, inArray);
    return problem ? `${path} ${problem}` : null;
  }
  if (open.has(value)) return `${path} refers back to itself (a cycle)`;
  const kind = describeObject(value);
  if (kind) return `${path} ${kind}`;
  if (depth + 1 > MAX_PAYLOAD_DEPTH) {
    return `${path} nests deeper than ${MAX_PAYLOAD_DEPTH} levels of arrays and objects`;
  }
  open.add(value);
  try {
    if (Array.isArray(value)) {
      for (let i = 0; i < value.length; i += 1) {
        const problem = findProblem(value[i], childPath(path, i), depth + 1, true, open);
        if (problem) return problem;
      }
      return null;
    }
    for (const key of Object.keys(value)) {
      const child = (value as Record<string, unknown>)[key];
      const problem = findProblem(child, childPath(path, key), depth + 1, false, open);
      if (problem) return problem;
    }
    return null;
  } finally {
    open.delete(value);
  }
}

// Null when `args` travels as JSON unchanged; otherwise what is wrong and where, e.g.
// "args.items[2] is a function". The top level counts as one level of nesting.
export function jsonProblem(args: unknown, path = 'args'): string | null {
  return findProblem(args, path, 0, false, new Set());
}
