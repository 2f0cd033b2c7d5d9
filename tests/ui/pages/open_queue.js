// Pulls the document-open inbox at start and after every "document-open-changed", as the front
// end does, and reports each inbox.
import { invoke, listen } from './bridge.js';

const pull = async () => invoke('report', { name: 'inbox', value: await invoke('document_open_inbox') });
listen('document-open-changed', pull);
pull();
