import { describe, expect, it } from 'vitest';
import { createRevisionGate } from './revisionGate';

describe('revision gate', () => {
  it.each([
    ['the same place', ['s1', 'r1'], true],
    ['a newer revision', ['s1', 'r2'], false],
    ['another session with the same revision id', ['s2', 'r1'], false],
  ])('for an answer asked at s1/r1, arriving at %s, accepts=%s', (_name, place, accepted) => {
    const gate = createRevisionGate();
    gate.set('s1', 'r1');
    const ticket = gate.ticket();
    gate.set(place[0]!, place[1]!);
    expect(gate.accepts(ticket)).toBe(accepted);
  });

  it('keeps each ticket to its own moment', () => {
    const gate = createRevisionGate();
    const beforeOpen = gate.ticket();
    gate.set('s1', 'r1');
    const first = gate.ticket();
    gate.set('s1', 'r2');
    const second = gate.ticket();
    expect([beforeOpen, first, second].map((t) => gate.accepts(t))).toEqual([false, false, true]);
    // Back at r1 (the same revision again), answers asked at r1 describe it once more.
    gate.set('s1', 'r1');
    expect([first, second].map((t) => gate.accepts(t))).toEqual([true, false]);
  });

  it('accepts nothing asked before the document left its session', () => {
    const gate = createRevisionGate();
    gate.set('s1', 'r1');
    const asked = gate.ticket();
    gate.leave();
    expect(gate.accepts(asked)).toBe(false);
  });
});
