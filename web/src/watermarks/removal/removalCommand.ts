// A request of the removal workspace to the engine's watermark command, for the document's session.
export function command(sessionId: string, request: Record<string, unknown>) {
  return { sessionId, request };
}
