// How many pages are drawn at once, shared by every drawer of the page (the pages, the
// thumbnails). A slot goes to the waiter most wanted at the moment it frees, as its priority says
// then: lower is sooner, and Infinity means no longer wanted, which drops the waiter.
export interface DrawSlots {
  // Resolves with the slot's release once the caller's turn has come, or with null when its
  // priority became Infinity while it waited.
  acquire: (priority: () => number) => Promise<(() => void) | null>;
}

interface Waiter {
  priority: () => number;
  grant: (release: (() => void) | null) => void;
}

export function createDrawSlots(concurrency: number): DrawSlots {
  let free = Math.max(1, concurrency);
  const waiters: Waiter[] = [];

  function release() {
    free += 1;
    grantNext();
  }

  function grantNext() {
    while (free > 0 && waiters.length > 0) {
      let best = -1;
      let bestPriority = Infinity;
      for (let i = waiters.length - 1; i >= 0; i -= 1) {
        const waiter = waiters[i];
        if (!waiter) continue;
        const priority = waiter.priority();
        if (priority === Infinity) {
          waiters.splice(i, 1);
          waiter.grant(null);
          if (best > i) best -= 1;
        } else if (priority <= bestPriority) {
          best = i;
          bestPriority = priority;
        }
      }
      if (best < 0) return;
      const [chosen] = waiters.splice(best, 1);
      free -= 1;
      let released = false;
      chosen?.grant(() => {
        if (released) return;
        released = true;
        release();
      });
    }
  }

  return {
    acquire(priority) {
      return new Promise((grant) => {
        waiters.push({ priority, grant });
        // Granted after the caller has its promise, so that a burst of calls is ordered by
        // priority rather than by arrival.
        queueMicrotask(grantNext);
      });
    },
  };
}
