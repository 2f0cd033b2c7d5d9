// A small page that exercises the shell until the real front end arrives: it shows the
// document-open inbox (and acknowledges what it shows), offers the open dialog, and starts a
// module worker.
import { invoke, listen } from './bridge.js';

const documents = document.getElementById('documents');
const notice = document.getElementById('notice');

async function refreshInbox() {
  try {
    const inbox = await invoke('document_open_inbox');
    documents.replaceChildren(...inbox.requests.map((request) => {
      const item = document.createElement('li');
      item.textContent = request.fileName;
      return item;
    }));
    notice.textContent = inbox.notice ?? '';
    for (const request of inbox.requests.filter((r) => r.pending)) {
      await invoke('document_open_ack', { id: request.id, delivery: request.delivery });
    }
  } catch (error) {
    notice.textContent = error;
  }
}

listen('document-open-changed', refreshInbox);
refreshInbox();

document.getElementById('pick').addEventListener('click', () => {
  invoke('document_open_pick').catch((error) => { notice.textContent = error; });
});

const worker = new Worker('/worker.js', { type: 'module' });
worker.addEventListener('message', (event) => {
  document.getElementById('worker').textContent = `后台线程已启动 (${event.data.origin})`;
});
