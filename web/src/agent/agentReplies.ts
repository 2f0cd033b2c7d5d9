// What the agent's commands answer, read into the shapes the panel shows: the model list, a
// conversation's turns, the list of conversations, the final reply of a chat (an answer, an
// extract of pages, or a set of candidate documents), an extract page's picture and the export's
// result. The shell has checked the chat's reply already; these readers keep the panel from
// showing a reply it cannot act on (an extract without an id or digest cannot be saved).
import {
  listOf,
  nullOr,
  readBoolean,
  readId,
  readIndex,
  readList,
  readNumber,
  readOneOf,
  readRecord,
  readText,
  type ReplyReader,
} from '../bridge/replyReader';

export interface AgentModel {
  id: number;
  provider: string;
  model: string;
}

export const readAgentModel: ReplyReader<AgentModel> = (reply) => {
  const r = readRecord(reply);
  const id = readNumber(r?.id);
  const provider = readText(r?.provider);
  const model = readText(r?.model);
  if (id === null || !Number.isSafeInteger(id) || provider === null || model === null)
    return undefined;
  return { id, provider, model };
};

export const readAgentModels: ReplyReader<AgentModel[]> = listOf(readAgentModel);

const AGENT_ROLES = ['user', 'assistant'] as const;

export type AgentRole = (typeof AGENT_ROLES)[number];

export interface AgentTurn {
  role: AgentRole;
  content: string;
  // The stored event the turn is, where the conversation keeps it: the turn's identity.
  eventId: string | null;
  runId: string | null;
}

function readTurn(value: unknown): AgentTurn | undefined {
  const r = readRecord(value);
  const role = readOneOf(r?.role, AGENT_ROLES);
  const content = readText(r?.content);
  if (role === null || content === null) return undefined;
  return { role, content, eventId: readId(r?.eventId), runId: readId(r?.runId) };
}

export interface AgentConversation {
  // None when the session has no current conversation yet.
  conversationId: string | null;
  turns: AgentTurn[];
}

// The answer of editor_agent_history and of the "history" action: a turn of a role the panel
// does not know fails the whole history rather than showing a conversation with a hole in it.
export const readAgentConversation: ReplyReader<AgentConversation> = (reply) => {
  const r = readRecord(reply);
  if (!r || !Array.isArray(r.messages)) return undefined;
  if (
    r.conversationId !== null &&
    r.conversationId !== undefined &&
    readId(r.conversationId) === null
  )
    return undefined;
  const turns = listOf(readTurn)(r.messages);
  if (!turns) return undefined;
  return { conversationId: readId(r.conversationId), turns };
};

export interface AgentConversationEntry {
  conversationId: string;
  title: string;
  // Unix seconds, or null when the sidecar gave none.
  updatedAt: number | null;
}

// The "list" action's answer, newest first whatever order the sidecar kept.
export const readAgentConversationList: ReplyReader<AgentConversationEntry[]> = (reply) => {
  const r = readRecord(reply);
  if (!r || !Array.isArray(r.sessions)) return undefined;
  const entries = r.sessions.flatMap((item) => {
    const s = readRecord(item);
    const conversationId = readId(s?.conversationId);
    if (conversationId === null) return [];
    return [
      { conversationId, title: readText(s?.title) ?? '', updatedAt: readNumber(s?.updatedAt) },
    ];
  });
  return entries.sort((a, b) => (b.updatedAt ?? 0) - (a.updatedAt ?? 0));
};

export const readConversationCreated: ReplyReader<string> = (reply) =>
  readId(readRecord(reply)?.conversationId) ?? undefined;

// The answers of "delete" and "cancel": whether the sidecar did it.
export function readDone(key: 'deleted' | 'cancelled'): ReplyReader<boolean> {
  return (reply) => readBoolean(readRecord(reply)?.[key]) ?? undefined;
}

// A PDF the agent built and the sidecar keeps until it is saved or dropped.
export interface AgentDocument {
  outputId: string;
  sha256: string;
  title: string;
  pageCount: number;
  fileSize: number | null;
}

export type AgentResult =
  | { kind: 'answer'; answer: string; readPages: number[]; conversationId: string | null }
  | {
      kind: 'extract';
      // What the agent said of it, when it said anything.
      answer: string | null;
      document: AgentDocument;
      selectedPages: number[];
      conversationId: string | null;
    }
  | {
      kind: 'task';
      answer: string | null;
      documents: AgentDocument[];
      conversationId: string | null;
    };

const SHA256 = /^[0-9a-f]{64}$/;

function readDocument(value: unknown, title: string): AgentDocument | null {
  const r = readRecord(value);
  const outputId = readId(r?.outputId);
  const sha256 = readText(r?.sha256);
  const pageCount = readIndex(r?.pageCount);
  if (!r || outputId === null || sha256 === null || !SHA256.test(sha256) || !pageCount) return null;
  const given = readText(r.title)?.trim() ?? '';
  return {
    outputId,
    sha256,
    title: given === '' ? title : given,
    pageCount,
    fileSize: readIndex(r.fileSize),
  };
}

// The final reply of editor_agent_chat.
export const readAgentResult: ReplyReader<AgentResult> = (reply) => {
  const r = readRecord(reply);
  if (!r) return undefined;
  const conversationId = readId(r.conversationId);
  const said = readText(r.answer);
  const answer = said !== null && said.trim() !== '' ? said : null;
  if (r.kind === 'answer') {
    if (said === null) return undefined;
    const readPages = readList(r.readPages).flatMap((p) => readIndex(p) ?? []);
    return { kind: 'answer', answer: said, readPages, conversationId };
  }
  if (r.kind === 'extract') {
    const selectedPages = readList(r.selectedPages).flatMap((p) => readIndex(p) ?? []);
    const document = readDocument(r, '提取的页面');
    if (!document) return undefined;
    return { kind: 'extract', answer, document, selectedPages, conversationId };
  }
  if (r.kind === 'task') {
    const documents: AgentDocument[] = [];
    for (const [i, item] of readList(r.candidates).entries()) {
      const document = readDocument(item, `文档 ${i + 1}`);
      if (!document) return undefined;
      documents.push(document);
    }
    return documents.length > 0 ? { kind: 'task', answer, documents, conversationId } : undefined;
  }
  return undefined;
};

const PNG_DATA_URL = 'data:image/png;base64,';

// A page of an extract as the image source the shell made of it.
export const readPreviewImage: ReplyReader<string> = (reply) =>
  typeof reply === 'string' &&
  reply.startsWith(PNG_DATA_URL) &&
  /^[A-Za-z0-9+/]+={0,2}$/.test(reply.slice(PNG_DATA_URL.length))
    ? reply
    : undefined;

export interface AgentExportResult {
  fileSize: number;
  exportRecorded: boolean;
}

// Null when the user closed the save dialog without a choice.
export const readAgentExport: ReplyReader<AgentExportResult | null> = nullOr((reply) => {
  const r = readRecord(reply);
  const fileSize = readIndex(r?.fileSize);
  const exportRecorded = readBoolean(r?.exportRecorded);
  if (fileSize === null || exportRecorded === null) return undefined;
  return { fileSize, exportRecorded };
});
