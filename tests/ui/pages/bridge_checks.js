// Drives the command bridge from the page and reports every outcome to the test through the
// test's "report" command.
import { invoke, listen } from './bridge.js';

const report = (name, value) => invoke('report', { name, value });

async function settle(promise) {
  try {
    return { ok: true, value: await promise };
  } catch (error) {
    return { ok: false, error, type: typeof error };
  }
}

const described = (buffer) => ({
  isArrayBuffer: buffer instanceof ArrayBuffer,
  values: Array.from(new Uint8Array(buffer)),
});

listen('worker-event', ({ payload }) => report('worker-event', { payload, injected: window.injected ?? null }));
listen('x"); window.injected = 3; ("', ({ payload }) =>
  report('tricky-event', { payload, injected: window.injected ?? null }));

await report('inbox', await settle(invoke('document_open_inbox')));
await report('echo', await settle(invoke('echo', { text: '中文 "quoted" \\ back', n: 7, nested: [1, { a: null }] })));
const bytes = await settle(invoke('bytes'));
await report('bytes', bytes.ok ? { ok: true, ...described(bytes.value) } : bytes);
await report('nope', await settle(invoke('nope')));
await report('nul-name', await settle(invoke('no\u0000pe')));
const unanswered = {};
for (const name of ['throws_on_main', 'throws_on_pool', 'throws', 'dropped']) {
  unanswered[name] = await settle(invoke(name));
}
await report('unanswered', unanswered);
await report('bytes-payload', await settle(invoke('document_open_ack', new Uint8Array([1, 2, 3]))));
await report('bytes-echo', await settle(invoke('byte_sum', new Uint8Array([1, 2, 250]))));
await settle(invoke('emit_from_worker'));

const assets = {};
for (const path of ['/index.html', '/bridge.js', '/style.css', '/data.json', '/missing.txt']) {
  const response = await fetch(path);
  assets[path] = {
    status: response.status,
    type: response.headers.get('content-type'),
    policy: response.headers.get('content-security-policy') !== null,
  };
}
assets.styled = getComputedStyle(document.body).marginTop;
assets.data = await (await fetch('/data.json')).json();
await report('assets', assets);

let evaluated = 'allowed';
try {
  // eslint-disable-next-line no-eval
  eval('1');
} catch {
  evaluated = 'blocked';
}
await report('eval', evaluated);

const worker = new Worker('/worker.js', { type: 'module' });
worker.onmessage = (event) => report('worker', event.data);
worker.onerror = (event) => report('worker', { error: String(event.message ?? 'failed') });
