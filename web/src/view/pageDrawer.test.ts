import { describe, expect, it } from 'vitest';

import { createDrawSlots } from './drawSlots';
import { createPageDrawer } from './pageDrawer';

// A canvas stand-in: which page at which key, and how many pixels.
interface Fake {
  page: number;
  key: number;
  pixels: number;
  discarded: boolean;
}

// A drawer whose draws finish only when the test says; every draw started, cancelled and
// forgotten is recorded.
function drawerFixture(budgetPixels = 300, concurrency = 2) {
  const started: { page: number; key: number; finish: () => void; fail: () => void }[] = [];
  const cancelled: number[] = [];
  const forgotten: number[] = [];
  const slots = createDrawSlots(concurrency);
  const drawer = createPageDrawer<Fake>({
    draw: (page, key) => {
      let finish = () => {};
      let fail = () => {};
      const promise = new Promise<Fake>((resolve, reject) => {
        finish = () => resolve({ page, key, pixels: 100, discarded: false });
        fail = () => reject(new Error('broken page'));
      });
      started.push({ page, key, finish, fail });
      return {
        promise,
        cancel: () => {
          cancelled.push(page);
          fail();
        },
      };
    },
    pixels: (canvas) => canvas.pixels,
    discard: (canvas) => (canvas.discarded = true),
    forget: (page) => forgotten.push(page),
    slots,
    basePriority: 0,
    budgetPixels,
  });
  const settle = async () => {
    for (let i = 0; i < 10; i += 1) await Promise.resolve();
  };
  const finishAll = async () => {
    for (let round = 0; round < 20; round += 1) {
      await settle();
      if (started.length === 0) break;
      for (const draw of started.splice(0)) draw.finish();
    }
    await settle();
  };
  return { drawer, started, cancelled, forgotten, settle, finishAll };
}

describe('the page drawer', () => {
  it('draws the wanted pages two at a time, the most wanted first', async () => {
    const { drawer, started, settle } = drawerFixture();
    drawer.want([5, 4, 6, 3], 1);
    await settle();
    expect(started.map((s) => s.page)).toEqual([5, 4]);
    expect(drawer.idle()).toBe(false);
    // Page 6 is no longer wanted by the time a slot frees: page 3 goes first.
    drawer.want([5, 4, 3], 1);
    started[0]!.finish();
    await settle();
    expect(started.map((s) => s.page)).toEqual([5, 4, 3]);
    expect(drawer.drawingOf(5)?.canvas.page).toBe(5);
  });

  it('keeps a drawing at the old zoom as a stand-in until the new one is ready', async () => {
    const { drawer, started, cancelled, settle, finishAll } = drawerFixture();
    drawer.want([0], 1);
    await finishAll();
    const old = drawer.drawingOf(0);
    expect(old?.key).toBe(1);
    drawer.want([0], 2);
    await settle();
    expect(drawer.drawingOf(0)).toBe(old); // still shown
    expect(started.at(-1)?.key).toBe(2);
    // Zoomed again before it finished: the draw at 2 is cancelled, one at 3 starts.
    drawer.want([0], 3);
    await settle();
    expect(cancelled).toEqual([0]);
    await finishAll();
    expect(drawer.drawingOf(0)?.key).toBe(3);
    expect(old?.canvas.discarded).toBe(true);
    expect(drawer.idle()).toBe(true);
  });

  it('gives back the least recently wanted drawings past its budget, never a wanted one', async () => {
    const { drawer, forgotten, finishAll } = drawerFixture(300);
    for (const page of [0, 1, 2, 3, 4]) {
      drawer.want([page], 1);
      await finishAll();
    }
    // 100 pixels each, 300 allowed: pages 0 and 1 went first.
    expect([0, 1, 2, 3, 4].map((p) => drawer.drawingOf(p) !== null)).toEqual([
      false,
      false,
      true,
      true,
      true,
    ]);
    expect(forgotten).toEqual([0, 1]);
    // Page 2 wanted again becomes the most recent: page 3 goes next.
    drawer.want([2], 1);
    drawer.want([5], 1);
    await finishAll();
    expect(drawer.drawingOf(3)).toBeNull();
    expect(drawer.drawingOf(2)).not.toBeNull();
    // Wanted pages stay whatever the budget.
    const { drawer: small, finishAll: finishSmall } = drawerFixture(100);
    small.want([0, 1, 2], 1);
    await finishSmall();
    expect([0, 1, 2].every((p) => small.drawingOf(p) !== null)).toBe(true);
  });

  it('reports a page that failed, without drawing it again at the same zoom', async () => {
    const { drawer, started, settle, finishAll } = drawerFixture();
    drawer.want([0], 1);
    await settle();
    started.splice(0)[0]!.fail();
    await settle();
    expect(drawer.failed(0)).toBe(true);
    expect(drawer.idle()).toBe(true);
    drawer.want([0], 1);
    await settle();
    expect(started).toHaveLength(0);
    drawer.want([0], 2); // another zoom tries again
    await finishAll();
    expect(drawer.failed(0)).toBe(false);
    expect(drawer.drawingOf(0)?.key).toBe(2);
  });

  it('takes another drawer’s drawings as stand-ins, and gives all back when destroyed', async () => {
    const first = drawerFixture();
    first.drawer.want([0, 1], 1);
    await first.finishAll();
    const second = drawerFixture();
    second.drawer.adopt(first.drawer);
    expect(first.drawer.drawingOf(0)).toBeNull();
    const standIn = second.drawer.drawingOf(0);
    expect(standIn?.canvas.page).toBe(0);
    expect(standIn?.key).toBeNaN(); // to be drawn again at any zoom
    second.drawer.want([0], 1);
    await second.settle();
    expect(second.started.map((s) => s.page)).toEqual([0]);
    second.drawer.destroy();
    expect(standIn?.canvas.discarded).toBe(true);
    expect(second.cancelled).toEqual([0]);
  });
});
