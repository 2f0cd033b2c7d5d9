// The layer state of one page as editor_optional_content and editor_optional_content_view answer
// it: the document's layers with their current and default states, the view revision it was
// read under, and the rendition of the revision through that view.
import { invokeBytes } from '../bridge/bridge';
import {
  listOf,
  readBoolean,
  readId,
  readIndex,
  readList,
  readRecord,
  readText,
  type ReplyReader,
} from '../bridge/replyReader';
import type { DocumentView } from '../documents/documentView';

export interface LayerGroup {
  layerId: string;
  name: string;
  // null: unknown.
  shown: boolean | null;
  shownByDefault: boolean | null;
  locked: boolean;
  toggleable: boolean;
  memberCount: number;
}

export interface LayerMember {
  targetId: string;
  kind: string;
  visible: boolean | null;
}

export interface LayerState {
  revision: string;
  viewRevision: string;
  page: number;
  groups: LayerGroup[];
  // The page objects that belong to layers, each with its target id.
  members: LayerMember[];
  // The configuration that restores the default display.
  defaultConfigId: string;
}

const readGroup: ReplyReader<LayerGroup> = (value) => {
  const r = readRecord(value);
  const layerId = readId(r?.layerId);
  if (!r || layerId === null) return undefined;
  const locked = readBoolean(r.locked) ?? false;
  return {
    layerId,
    name: readText(r.name) ?? layerId,
    shown: readBoolean(r.state),
    shownByDefault: readBoolean(r.defaultState),
    locked,
    toggleable: readBoolean(r.toggleable) ?? !locked,
    memberCount: readIndex(r.memberCount) ?? 0,
  };
};

const readGroups = listOf(readGroup);

export const readLayerState: ReplyReader<LayerState> = (reply) => {
  const r = readRecord(reply);
  const revision = readId(r?.revision);
  const viewRevision = readText(r?.viewRevision);
  const page = readIndex(r?.page);
  const groups = readGroups(r?.groups);
  if (!r || revision === null || viewRevision === null || page === null || !groups) {
    return undefined;
  }
  const members = readList(r.members).flatMap((value) => {
    const m = readRecord(value);
    const targetId = readId(m?.targetId);
    if (!m || targetId === null) return [];
    return [{ targetId, kind: readText(m.kind) ?? '', visible: readBoolean(m.visible) }];
  });
  const configurations = readList(r.configurations).map(readRecord);
  const fallback = configurations.find((c) => c?.default === true)?.configId;
  return {
    revision,
    viewRevision,
    page,
    groups,
    members,
    defaultConfigId: readText(fallback) ?? 'default',
  };
};

// Whether the view shows any layer otherwise than the document does by default.
export function viewDiffers(state: LayerState): boolean {
  return state.groups.some(
    (g) => g.shown !== null && g.shownByDefault !== null && g.shown !== g.shownByDefault,
  );
}

// The on and off states of the switchable layers as the view shows them.
export function viewStates(state: LayerState): Record<string, boolean> {
  const states: Record<string, boolean> = {};
  for (const group of state.groups) {
    if (group.toggleable && group.shown !== null) states[group.layerId] = group.shown;
  }
  return states;
}

// The request that switches one layer on or off in the view.
export function switchRequest(state: LayerState, layerId: string, shown: boolean) {
  return {
    expectedRevision: state.revision,
    expectedViewRevision: state.viewRevision,
    page: state.page,
    states: { [layerId]: shown },
  };
}

// The request that goes back to the document's default display.
export function resetRequest(state: LayerState, revision = state.revision) {
  return {
    expectedRevision: revision,
    expectedViewRevision: state.viewRevision,
    page: state.page,
    configId: state.defaultConfigId,
    reset: true,
  };
}

// The document as the view shows it, read whole.
export function layerView(sessionId: string, state: LayerState, previewId?: string): DocumentView {
  const args: Record<string, unknown> = {
    sessionId,
    revision: state.revision,
    viewRevision: state.viewRevision,
  };
  if (previewId) args.previewId = previewId;
  return {
    key: `layers|${sessionId}|${state.revision}|${state.viewRevision}|${previewId ?? ''}`,
    read: () => invokeBytes('editor_optional_content_pdf', args),
  };
}
