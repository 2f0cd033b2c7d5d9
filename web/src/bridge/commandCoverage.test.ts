import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

// Every command the shell answers with a body of its own has a caller in the front end: a command
// nobody calls is a tool the user cannot reach. The commands that still answer
// "command_unavailable" are the known exceptions, listed by name, so that the test also fails
// when one of them gets its body and the list is not brought up to date.

const shellTable = fileURLToPath(
  new URL('../../../src/commands/command_table.cpp', import.meta.url),
);
const frontEndSources = fileURLToPath(new URL('..', import.meta.url));

// The rows that still answer "command_unavailable" (none today: every command has its body).
const NOT_YET: string[] = [];

interface TableRow {
  name: string;
  hasBody: boolean;
}

// The rows of the command table: each command's name and whether its body is one of its own
// (a function) rather than the placeholder kNotYet.
function tableRows(): TableRow[] {
  const text = readFileSync(shellTable, 'utf8');
  const row = /command<"([a-z0-9_]+)",\s*\w+,\s*\w+,\s*([&\w:]+)/g;
  return [...text.matchAll(row)].map((m) => ({ name: m[1] ?? '', hasBody: m[2] !== 'kNotYet' }));
}

// The text literals of the front end's own sources (tests left out), each as it is written.
function frontEndLiterals(): Set<string> {
  const literals = new Set<string>();
  const walk = (dir: string) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) {
        walk(path);
        continue;
      }
      if (!/\.tsx?$/.test(name) || /\.test\.tsx?$/.test(name)) continue;
      const text = readFileSync(path, 'utf8');
      for (const m of text.matchAll(/(['"`])([a-z0-9_:]+)\1/g)) literals.add(m[2] ?? '');
    }
  };
  walk(frontEndSources);
  return literals;
}

describe('the commands the front end calls', () => {
  const rows = tableRows();
  const called = frontEndLiterals();

  it('reads the whole command table', () => {
    expect(rows).toHaveLength(94);
  });

  it('lists exactly the rows without a body as the known exceptions', () => {
    const withoutBody = rows.filter((r) => !r.hasBody).map((r) => r.name);
    expect(withoutBody.sort()).toEqual([...NOT_YET].sort());
  });

  it('calls every command that has a body', () => {
    const uncalled = rows.filter((r) => r.hasBody && !called.has(r.name)).map((r) => r.name);
    expect(uncalled).toEqual([]);
  });
});
