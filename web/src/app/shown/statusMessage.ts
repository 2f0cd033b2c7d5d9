// A message on the status line about a step on a document holds only while that document stands
// where the step left it. An error goes once a later step succeeds (the document moves to another
// revision, or another change is made pending on it); "已保存" goes once a change is pending again.

// The latest message of the status line: an error in readable words, or a confirmation.
export interface StatusMessage {
  text: string;
  error: boolean;
  // A confirmation that the tab's document was written at this revision: it holds only while
  // the document stays there (see savedStatusHolds).
  saved?: { tabKey: string; revisionId: string };
  // An error: where the document shown stood when it came (see statusHoldsAt).
  at?: DocumentMoment;
  // Files refused at opening, each with its reason: files opened together are refused together.
  refusals?: OpenRefusal[];
}

export interface OpenRefusal {
  fileName: string;
  reason: string;
}

// The refusals of files opened together, each named with its reason.
export function refusedStatus(earlier: StatusMessage | null, refusal: OpenRefusal): StatusMessage {
  const refusals = [...(earlier?.refusals ?? []), refusal];
  const each = refusals.map((r) => `${r.fileName}（${r.reason}）`).join('、');
  const text =
    refusals.length === 1
      ? `无法打开 ${refusal.fileName}：${refusal.reason}`
      : `${refusals.length} 个文件无法打开：${each}`;
  return { text, error: true, refusals };
}

// Where the document shown stands: its tab, its revision, the candidate the page view shows in
// its place, and the change pending on it (that candidate, or a text being edited), none when
// nothing is pending.
export interface DocumentMoment {
  tabKey: string;
  revisionId: string;
  previewId: string | null;
  pending: string | null;
}

// An error is said of the document shown as it stands when the error comes.
export function stampedStatus(
  message: StatusMessage | null,
  moment: DocumentMoment | null,
): StatusMessage | null {
  if (!message?.error || message.at || !moment) return message;
  return { ...message, at: moment };
}

// Whether `message` still holds now that the document shown stands at `moment`. Only the
// message's own document counts: another tab shown leaves it as it is.
export function statusHoldsAt(message: StatusMessage, moment: DocumentMoment | null): boolean {
  if (!moment) return true;
  const { at, saved } = message;
  if (saved?.tabKey === moment.tabKey)
    return saved.revisionId === moment.revisionId && moment.pending === null;
  if (at?.tabKey === moment.tabKey)
    return at.revisionId === moment.revisionId && at.pending === moment.pending;
  return true;
}
