import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

// Every command the shell answers with a body of its own has a caller in the front end: a command
// nobody calls is a tool the user cannot reach. The commands that still answer
// "command_unavailable", and those whose screens are still to come, are the known exceptions,
// listed by name, so that the test also fails when one of them gets its body or its screen and
// the list is not brought up to date.

const shellTable = fileURLToPath(
  new URL('../../../src/commands/command_table.cpp', import.meta.url),
);
const frontEndSources = fileURLToPath(new URL('..', import.meta.url));

// The rows that still answer "command_unavailable" (none today: every command has its body).
const NOT_YET: string[] = [];

// The commands whose screens are still to come: the watermark-AI stages and the metered model
// service of the watermark-removal workspace, and the agent panel. Each must stay uncalled while it is listed, so that the list
// shrinks as their screens land.
const SCREENS_TO_COME = [
  'watermark_ai_agent_grant',
  'watermark_ai_agent_grant_status',
  'watermark_ai_prepare',
  'watermark_ai_send',
  'watermark_paid_authorize',
  'watermark_paid_options',
  'watermark_paid_status',
  'watermark_recharge_check',
  'watermark_recharge_options',
  'watermark_recharge_prepare',
];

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
    const expected = new Set([...NOT_YET, ...SCREENS_TO_COME]);
    const uncalled = rows
      .filter((r) => r.hasBody && !expected.has(r.name) && !called.has(r.name))
      .map((r) => r.name);
    expect(uncalled).toEqual([]);
  });

  it('keeps the list of screens to come to commands still uncalled', () => {
    const names = new Set(rows.map((r) => r.name));
    for (const name of SCREENS_TO_COME) expect(names.has(name)).toBe(true);
    expect(SCREENS_TO_COME.filter((name) => called.has(name))).toEqual([]);
  });
});
