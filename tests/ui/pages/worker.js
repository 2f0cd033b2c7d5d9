// A module worker: the import and import.meta work only in the module form.
import { answer } from './worker_part.js';

postMessage({ answer, module: typeof import.meta.url === 'string', origin: new URL(import.meta.url).origin });
