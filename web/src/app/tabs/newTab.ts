// A tab that has just been made for a document still to open.
import type { Tab } from './tabs';

export function newTab(key: string, title: string, change: Partial<Tab>): Tab {
  return {
    key,
    title,
    requestId: null,
    delivery: 0,
    queuedName: null,
    queuedPath: null,
    savedRevisionId: null,
    status: 'opening',
    doc: null,
    error: null,
    notice: null,
    ...change,
  };
}
