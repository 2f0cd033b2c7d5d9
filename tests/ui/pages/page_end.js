// Reports every load, then asks the test whether to end its own process. It ends it the way a
// hostile payload does: a message nested far deeper than WebKit can serialise. A call is left
// waiting first (the test holds its answer back), so that the shell holds a call of the page
// when the page goes.
import { invoke } from './bridge.js';

await invoke('report', { name: 'loaded', value: location.href });
invoke('held').catch(() => {});
// Messages arrive in order: once this is answered, the shell holds the call above.
const step = await invoke('next_step');
if (step === 'end') {
  let deep = {};
  for (let i = 0; i < 30000; i += 1) deep = { d: deep };
  window.webkit.messageHandlers.wendle.postMessage({ command: 'report', payload: deep });
} else {
  await invoke('report', { name: 'stayed', value: await invoke('echo', { still: 'answering' }) });
}
