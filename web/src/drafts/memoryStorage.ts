// A Storage over a Map, `quota` characters of values at most, as a browser's local storage
// refuses what does not fit, and refusing every change while `refuse` is set, as a disabled one
// does: the tests' stand-in for the web view's storage.
export class MemoryStorage implements Storage {
  readonly items = new Map<string, string>();
  refuse = false;
  constructor(private readonly quota = Infinity) {}
  get length() {
    return this.items.size;
  }
  key(i: number) {
    return [...this.items.keys()][i] ?? null;
  }
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    if (this.refuse) throw new DOMException('refused', 'SecurityError');
    const used = [...this.items].reduce((n, [k, v]) => n + (k === key ? 0 : v.length), 0);
    if (used + value.length > this.quota) throw new DOMException('full', 'QuotaExceededError');
    this.items.set(key, value);
  }
  removeItem(key: string) {
    if (this.refuse) throw new DOMException('refused', 'SecurityError');
    this.items.delete(key);
  }
  clear() {
    this.items.clear();
  }
}
