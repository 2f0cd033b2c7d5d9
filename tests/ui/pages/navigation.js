// Tries to leave the app's origin; the shell refuses, so this page lives on and reports.
import { invoke } from './bridge.js';

await invoke('report', { name: 'loaded', value: location.href });
location.href = 'about:blank';
window.open('https://example.com/', '_blank');
// A permitted navigation replaces this page well within this time, and the report never comes.
await new Promise((resolve) => setTimeout(resolve, 500));
await invoke('report', { name: 'still-here', value: location.href });
