// How the workspace follows the shell's document-open queue. The shell never pushes documents: on
// every "document-open-changed" the page pulls the whole inbox and decides here which requests
// get a tab, which tab comes to the front and which deliveries it acknowledges.
import {
  listOf,
  readBoolean,
  readId,
  readIndex,
  readRecord,
  readText,
  type ReplyReader,
} from '../../bridge/replyReader';

export interface OpenRequest {
  id: string;
  fileName: string;
  // The file's path; none where the shell cannot give it as text.
  path: string | null;
  delivery: number;
  pending: boolean;
}

export interface OpenInbox {
  requests: OpenRequest[];
  notice: string | null;
}

const readOpenRequest: ReplyReader<OpenRequest> = (value) => {
  const r = readRecord(value);
  const id = readId(r?.id);
  const fileName = readText(r?.fileName);
  const delivery = readIndex(r?.delivery);
  const pending = readBoolean(r?.pending);
  if (id === null || fileName === null || delivery === null || pending === null) return undefined;
  return { id, fileName, path: readText(r?.path), delivery, pending };
};

const readRequests = listOf(readOpenRequest);

export const readOpenInbox: ReplyReader<OpenInbox> = (reply) => {
  const r = readRecord(reply);
  const requests = readRequests(r?.requests);
  if (!r || requests === undefined) return undefined;
  return { requests, notice: readText(r.notice) };
};

// What the page remembers of the queue between fetches.
export interface InboxMemory {
  delivered: Record<string, number>; // the delivery recorded per request id
  released: string[]; // ids given up when their tab closed
}

// A tab that lost its session waits for its renewed request, known by the file's path (by its
// name where the path is unknown).
export interface WaitingTab {
  tabKey: string;
  fileName: string;
  path: string | null;
}

function awaits(tab: WaitingTab, request: OpenRequest): boolean {
  if (tab.path !== null && request.path !== null) return tab.path === request.path;
  return tab.fileName === request.fileName;
}

export interface InboxPlan {
  memory: InboxMemory;
  // Requests that need a tab: into the waiting tab named, else a new one.
  open: { request: OpenRequest; tabKey: string | null }[];
  acknowledge: OpenRequest[];
  // The request whose tab comes to the front: the last pending one.
  select: string | null;
}

export const emptyInboxMemory: InboxMemory = { delivered: {}, released: [] };

export function planInbox(
  inbox: Pick<OpenInbox, 'requests'>,
  memory: InboxMemory,
  heldIds: ReadonlySet<string>,
  waiting: readonly WaitingTab[] = [],
): InboxPlan {
  const delivered = { ...memory.delivered };
  const released = new Set(memory.released);
  const held = new Set(heldIds);
  const stillWaiting = [...waiting];
  const plan: InboxPlan = { memory, open: [], acknowledge: [], select: null };

  for (const request of inbox.requests) {
    if (released.has(request.id)) continue;
    const recorded = delivered[request.id];
    if (recorded === undefined || (request.pending && request.delivery > recorded)) {
      delivered[request.id] = request.delivery;
      if (!held.has(request.id)) {
        const match = stillWaiting.findIndex((w) => awaits(w, request));
        const tabKey = match >= 0 ? (stillWaiting.splice(match, 1)[0]?.tabKey ?? null) : null;
        plan.open.push({ request, tabKey });
        held.add(request.id);
      }
    }
    if (request.pending && held.has(request.id)) {
      plan.acknowledge.push(request);
      plan.select = request.id;
    }
  }
  plan.memory = { delivered, released: memory.released };
  return plan;
}

// The tab closed: the id is never shown again, and the shell is told with the delivery recorded
// for it (0 when none was).
export function releaseRequest(
  memory: InboxMemory,
  id: string,
): { memory: InboxMemory; delivery: number } {
  const { [id]: delivery = 0, ...delivered } = memory.delivered;
  return { memory: { delivered, released: [...memory.released, id] }, delivery };
}

// Fetches never overlap: a call during a run makes exactly one more run after it, however many
// calls came meanwhile.
export function serialRunner(run: () => Promise<void>): () => Promise<void> {
  let running: Promise<void> | null = null;
  let again = false;
  const loop = async () => {
    do {
      again = false;
      try {
        await run();
      } catch {
        // The run reports its own failures; the next event tries again.
      }
      // eslint-disable-next-line @typescript-eslint/no-unnecessary-condition -- a call during the run sets it
    } while (again);
    running = null;
  };
  return () => {
    if (running) {
      again = true;
      return running;
    }
    running = loop();
    return running;
  };
}

// The inbox notice as the user reads it.
export function noticeMessage(code: string): string {
  if (code === 'open_queue_full') return '打开的文件已达上限，请先关闭一些标签页。';
  return '无法打开该文件：请确认文件存在并且是可读取的 PDF。';
}
