// Fails on a lint directive that silences more than one rule on one line: a file-wide or block
// "eslint-disable", or a line's that names no rule or gives no reason. The form allowed is
//   // eslint-disable-next-line some-rule -- why this line is the exception
// ESLint cannot check this itself: a file-wide directive silences the check along with the rest.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const directive = /eslint-disable(?:-next-line|-line)?\b.*$/gm;
const allowed = /^eslint-disable(?:-next-line|-line) [@\w/-]+(?:, ?[@\w/-]+)* -- \S/;

function* sources(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) yield* sources(path);
    else if (/\.(ts|tsx|js)$/.test(entry.name)) yield path;
  }
}

let broad = 0;
for (const path of sources('src')) {
  const text = readFileSync(path, 'utf8');
  for (const match of text.matchAll(directive)) {
    if (allowed.test(match[0])) continue;
    const line = text.slice(0, match.index).split('\n').length;
    console.error(`${path}:${line}: silence one rule on one line, with the reason: ${match[0]}`);
    broad += 1;
  }
}
process.exit(broad === 0 ? 0 : 1);
