// Runs one batch of calls each time the bench asks (event "bench-run": {handler, calls, message}):
// the same message posted `calls` times, one after the other, to the named script-message handler,
// then "bench_done" ({failure}) through the command bridge. "bench_ready" says the page is there.
const handlers = () => window.webkit.messageHandlers;

// The command bridge's reply comes as JSON text, the message of the post's rejection; the echo
// resolves with the message itself.
const replyOf = (post) =>
  post.catch((error) => {
    try {
      return JSON.parse(error.message);
    } catch {
      return { error: String(error) };
    }
  });

async function runBatch({ handler, calls, message }) {
  const target = handlers()[handler];
  if (!target) return `no handler ${handler}`;
  for (let i = 0; i < calls; ++i) {
    const reply = await replyOf(target.postMessage(message));
    if (!reply || 'error' in reply) return `call ${i}: ${JSON.stringify(reply)}`;
  }
  return null;
}

window.__wendleEvent = (name, request) => {
  if (name !== 'bench-run') return;
  runBatch(request)
    .catch((error) => String(error))
    .then((failure) => handlers().wendle.postMessage({ command: 'bench_done', payload: { failure } }));
};

handlers().wendle.postMessage({ command: 'bench_ready', payload: {} });
