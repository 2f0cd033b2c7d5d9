// The front end's side of the command bridge to the desktop shell.
//
// The page posts {command, payload} to the script message handler "wendle"; the shell replies
// {json: value}, {bytes: {ticket, length}} (the bytes are then fetched from /__bridge/bytes/ on
// this origin) or {error: text}. The reply comes as JSON text, carried as the message of the
// post's rejection: the one form in which WebKit hands a late answer over without the shell
// making JavaScript values of its own (see src/ui/command_bridge.cpp), and one string for the page
// to parse rather than a tree of values to copy. Events arrive as calls of window.__wendleEvent(name, payload).
// When the user closes the window the shell asks window.__wendleCloseRequest() first: true means
// the page takes the close over (to ask about unsaved work) and closes the window itself later.
// Every call settles: arguments that cannot travel as JSON, a post that fails, a reply of
// unknown shape, an answer its reader refuses and a failed byte fetch all reject with a
// CommandError.
import { jsonProblem } from './jsonCheck';
import { replyInvalidCode } from './replyInvalidCode';
import { readRecord, type ReplyReader } from './replyReader';

// The shell's wording for a message it cannot read; a refusal here is the same fault, found
// before the message leaves the page.
export const ARGS_INVALID_PREFIX = 'invalid bridge message: ';
export const BRIDGE_UNAVAILABLE = 'bridge_unavailable';
export const BRIDGE_POST_FAILED = 'bridge_post_failed';
export const BRIDGE_REPLY_INVALID = 'bridge_reply_invalid';
export const BRIDGE_BYTES_FAILED = 'bridge_bytes_failed';

export const BYTES_PATH_PREFIX = '/__bridge/bytes/';
export const EVENT_HOOK_NAME = '__wendleEvent';
export const CLOSE_HOOK_NAME = '__wendleCloseRequest';

// A failed call. `code` is the whole error text the shell (or this module) gave: an error code
// such as "editor_stale_revision", possibly followed by ":" and detail.
export class CommandError extends Error {
  readonly code: string;
  readonly command: string;

  constructor(command: string, code: string) {
    super(code);
    this.name = 'CommandError';
    this.code = code;
    this.command = command;
  }
}

export interface BridgeChannel {
  postMessage: (message: unknown) => unknown;
}

export interface FetchedBytes {
  ok: boolean;
  status: number;
  arrayBuffer: () => Promise<ArrayBuffer>;
}

export type FetchBytes = (url: string) => Promise<FetchedBytes>;

// Calls `command` and resolves with its answer as `read` reads it.
export type Invoke = <T>(
  command: string,
  read: ReplyReader<T>,
  args?: Record<string, unknown>,
) => Promise<T>;

// Answers the shell's question when the user closes the window: true when the page takes the
// close over.
export type CloseRequestHandler = () => boolean;

export interface Bridge {
  invoke: Invoke;
  invokeBytes: (command: string, args?: Record<string, unknown>) => Promise<ArrayBuffer>;
  listen: (event: string, handler: (payload: unknown) => void) => () => void;
  // The one handler of the close question; null lets every close through.
  onCloseRequest: (handler: CloseRequestHandler | null) => void;
}

type Reply = { kind: 'json'; value: unknown } | { kind: 'bytes'; ticket: string; length: number };

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : String(error);
}

// The envelope a rejected post carries as its message; none when the rejection is not the shell's
// reply (WebKit refusing the post, a handler that is gone).
function envelopeOfRejection(error: unknown): unknown {
  if (!(error instanceof Error) || !error.message.startsWith('{')) return undefined;
  try {
    return readRecord(JSON.parse(error.message)) ?? undefined;
  } catch {
    return undefined;
  }
}

// The reply envelope, or the error text it carries; anything else is of unknown shape.
function readReply(command: string, reply: unknown): Reply {
  const envelope = readRecord(reply);
  if (envelope) {
    if (typeof envelope.error === 'string') throw new CommandError(command, envelope.error);
    if ('json' in envelope) return { kind: 'json', value: envelope.json };
    const bytes = readRecord(envelope.bytes);
    if (
      bytes &&
      typeof bytes.ticket === 'string' &&
      typeof bytes.length === 'number' &&
      Number.isSafeInteger(bytes.length) &&
      bytes.length >= 0
    ) {
      return { kind: 'bytes', ticket: bytes.ticket, length: bytes.length };
    }
  }
  throw new CommandError(command, `${BRIDGE_REPLY_INVALID}: the reply to ${command} has no answer`);
}

export function createBridge(
  channel: BridgeChannel | null | undefined,
  fetchFn: FetchBytes,
  hookTarget: object,
): Bridge {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();

  async function call(command: string, args: Record<string, unknown> | undefined): Promise<Reply> {
    const payload = args ?? {};
    let problem: string | null;
    try {
      problem = jsonProblem(payload);
    } catch (error) {
      // A getter that throws, or a proxy that refuses to be read.
      problem = `args cannot be read: ${errorText(error)}`;
    }
    if (problem) throw new CommandError(command, ARGS_INVALID_PREFIX + problem);
    if (!channel) throw new CommandError(command, BRIDGE_UNAVAILABLE);
    let reply: unknown;
    try {
      reply = await channel.postMessage({ command, payload });
    } catch (error) {
      reply = envelopeOfRejection(error);
      if (reply === undefined) {
        throw new CommandError(command, `${BRIDGE_POST_FAILED}: ${errorText(error)}`);
      }
    }
    return readReply(command, reply);
  }

  async function fetchBytes(command: string, ticket: string, length: number): Promise<ArrayBuffer> {
    let buffer: ArrayBuffer;
    try {
      const response = await fetchFn(BYTES_PATH_PREFIX + encodeURIComponent(ticket));
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      buffer = await response.arrayBuffer();
    } catch (error) {
      throw new CommandError(command, `${BRIDGE_BYTES_FAILED}: ${errorText(error)}`);
    }
    // A short read would hand a truncated PDF range to its reader as if it were whole.
    if (buffer.byteLength !== length) {
      throw new CommandError(
        command,
        `${BRIDGE_BYTES_FAILED}: ${buffer.byteLength} of ${length} bytes arrived`,
      );
    }
    return buffer;
  }

  async function invoke<T>(
    command: string,
    read: ReplyReader<T>,
    args?: Record<string, unknown>,
  ): Promise<T> {
    const reply = await call(command, args);
    if (reply.kind !== 'json') {
      const text = `${BRIDGE_REPLY_INVALID}: ${command} answered bytes, not JSON`;
      throw new CommandError(command, text);
    }
    const answer = read(reply.value);
    if (answer === undefined) throw new CommandError(command, replyInvalidCode(command));
    return answer;
  }

  async function invokeBytes(
    command: string,
    args?: Record<string, unknown>,
  ): Promise<ArrayBuffer> {
    const reply = await call(command, args);
    if (reply.kind !== 'bytes') {
      const text = `${BRIDGE_REPLY_INVALID}: ${command} answered JSON, not bytes`;
      throw new CommandError(command, text);
    }
    return fetchBytes(command, reply.ticket, reply.length);
  }

  function listen(event: string, handler: (payload: unknown) => void): () => void {
    let handlers = listeners.get(event);
    if (!handlers) {
      handlers = new Set();
      listeners.set(event, handlers);
    }
    // A wrapper of its own, so the same handler listening twice is two listeners.
    const entry = (payload: unknown) => {
      handler(payload);
    };
    handlers.add(entry);
    return () => {
      handlers.delete(entry);
    };
  }

  // One handler's failure must not keep the event from the others.
  function dispatch(event: unknown, payload: unknown): void {
    if (typeof event !== 'string') return;
    for (const handler of [...(listeners.get(event) ?? [])]) {
      try {
        handler(payload);
      } catch (error) {
        console.error(`handler of ${event} failed`, error);
      }
    }
  }

  let closeHandler: CloseRequestHandler | null = null;
  // A handler that fails must not keep the user from closing the window.
  function closeRequested(): boolean {
    try {
      return closeHandler?.() === true;
    } catch (error) {
      console.error('the close question failed', error);
      return false;
    }
  }

  // Fixed once: nothing later on the page can take the shell's events or questions over.
  for (const [name, value] of [
    [EVENT_HOOK_NAME, dispatch],
    [CLOSE_HOOK_NAME, closeRequested],
  ] as const) {
    Object.defineProperty(hookTarget, name, {
      value,
      writable: false,
      configurable: false,
      enumerable: false,
    });
  }

  const onCloseRequest = (handler: CloseRequestHandler | null) => {
    closeHandler = handler;
  };

  return { invoke, invokeBytes, listen, onCloseRequest };
}

// The script message handler WebKit gives the page the shell embeds.
declare global {
  interface Window {
    webkit?: { messageHandlers?: { wendle?: BridgeChannel } };
  }
}

function shellChannel(): BridgeChannel | null {
  const handler = window.webkit?.messageHandlers?.wendle;
  // Called through the handler object: postMessage needs it as `this`.
  return handler ? { postMessage: (message) => handler.postMessage(message) } : null;
}

// The page's one bridge. Outside a page (the unit tests) there is no window and no bridge.
const pageBridge: Bridge | null =
  typeof window === 'undefined' ? null : createBridge(shellChannel(), (url) => fetch(url), window);

export function invoke<T>(
  command: string,
  read: ReplyReader<T>,
  args?: Record<string, unknown>,
): Promise<T> {
  return pageBridge
    ? pageBridge.invoke(command, read, args)
    : Promise.reject(new CommandError(command, BRIDGE_UNAVAILABLE));
}

export function invokeBytes(command: string, args?: Record<string, unknown>): Promise<ArrayBuffer> {
  return pageBridge
    ? pageBridge.invokeBytes(command, args)
    : Promise.reject(new CommandError(command, BRIDGE_UNAVAILABLE));
}

export function onCloseRequest(handler: CloseRequestHandler | null): void {
  pageBridge?.onCloseRequest(handler);
}

export function listen(event: string, handler: (payload: unknown) => void): () => void {
  return pageBridge
    ? pageBridge.listen(event, handler)
    : () => {
        // Outside a page nothing was listened to.
      };
}
