import { describe, expect, it } from 'vitest';
import { errorCode } from '../errors/errorCode';
import { checkedProjection, dragRequest, projectionScale, readDragLayers } from './dragProjection';

describe('the drag projection', () => {
  const asked = dragRequest('revision-1-1', 'session-1-view-1', 0, 2, [
    { key: 'target-0-1', targetIds: ['target-0-1'] },
  ]);

  it('keeps the scale within what the engine draws', () => {
    expect(projectionScale(300, 600, 2)).toBe(1);
    expect(projectionScale(3000, 600, 2)).toBe(4);
    expect(projectionScale(10, 600, 1)).toBe(0.1);
  });

  it('stacks the layers by z and drops an answer for another view', () => {
    const answer = readDragLayers({
      revision: 'revision-1-1',
      viewRevision: 'session-1-view-1',
      page: 0,
      layers: [
        { key: 'target-0-1', z: 1, png: 'x' },
        { key: null, z: 0, png: 'y' },
      ],
    });
    if (!answer) throw new Error('no answer');
    expect(checkedProjection(asked, answer).map((l) => l.key)).toEqual([null, 'target-0-1']);
    let code: string | null = null;
    try {
      checkedProjection(asked, { ...answer, viewRevision: 'session-1-view-2' });
    } catch (error) {
      code = errorCode(error);
    }
    expect(code).toBe('drag_projection_expired');
    expect(readDragLayers({ ...answer, layers: [{ key: 'k', z: 1.5, png: 'x' }] })).toBeUndefined();
  });
});
