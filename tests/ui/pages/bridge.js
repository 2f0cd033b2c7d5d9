// The front end's side of the command bridge.
//
//   invoke(name, args)  calls a command (or the shell's "dialog:open" / "dialog:save") and
//                       resolves with its JSON answer, or with an ArrayBuffer for a byte answer;
//                       a failure rejects with the error text itself (a string).
//   listen(event, handler)  calls handler({ event, payload }) for every event of that name the
//                       shell emits; returns a function that stops listening.
//
// The shell's script message handler "wendle" receives {command, payload} (or {command, bytes}
// with Base64 text when args is binary) and replies {json: value}, {bytes: {ticket, length}} or
// {error: text}, as JSON text that comes as the message of the post's rejection; the bytes are
// then fetched from /__bridge/bytes/<ticket> on this origin.

const channel = window.webkit?.messageHandlers?.wendle;

function toBase64(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}

function envelope(name, args) {
  if (args instanceof ArrayBuffer) return { command: name, bytes: toBase64(new Uint8Array(args)) };
  if (ArrayBuffer.isView(args)) {
    return { command: name, bytes: toBase64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength)) };
  }
  return { command: name, payload: args ?? {} };
}

export async function invoke(name, args = {}) {
  if (!channel) throw 'the command bridge is not available';
  let reply;
  try {
    reply = await channel.postMessage(envelope(name, args));
  } catch (error) {
    const text = error instanceof Error ? error.message : String(error);
    try {
      reply = JSON.parse(text);
    } catch {
      throw text;
    }
  }
  if (reply && 'json' in reply) return reply.json;
  if (reply && typeof reply.error === 'string') throw reply.error;
  if (reply && reply.bytes) {
    const response = await fetch(`/__bridge/bytes/${encodeURIComponent(reply.bytes.ticket)}`);
    if (!response.ok) throw `the answer of ${name} could not be fetched`;
    return response.arrayBuffer();
  }
  throw `the command ${name} gave no answer`;
}

const listeners = new Map();

export function listen(event, handler) {
  let handlers = listeners.get(event);
  if (!handlers) {
    handlers = new Set();
    listeners.set(event, handlers);
  }
  const entry = (message) => handler(message);
  handlers.add(entry);
  return () => handlers.delete(entry);
}

// The shell calls this with every event; a failing handler does not stop the others.
Object.defineProperty(window, '__wendleEvent', {
  value(event, payload) {
    for (const handler of [...(listeners.get(event) ?? [])]) {
      try {
        handler({ event, payload });
      } catch (error) {
        console.error(error);
      }
    }
  },
});
