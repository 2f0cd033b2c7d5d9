// What the workbench gives the opening of documents, and the hold each part of it keeps on the
// latest of that: the handlers change between renders, and what runs later (the open queue's
// reads, a restart of the engine) works with the tabs as they stand then.
import type { Dispatch } from 'react';
import type { TabCallers } from '../session/documentCallers';
import type { Tab, TabAction } from '../tabs/tabs';

export interface DocumentOpenDeps {
  tabs: Tab[];
  dispatch: Dispatch<TabAction>;
  callers: TabCallers;
  onError: (error: unknown) => void;
  onMessage: (message: string) => void;
  onNotice: (message: string) => void;
  // A file given to open is no document it can show.
  onOpenRefused: (fileName: string, error: unknown) => void;
}

export interface LatestOpenDeps {
  readonly current: DocumentOpenDeps;
}
