// Runs the newest of a series of asks once they have been quiet for a while, and hands on only
// the answer to the newest: an ask waiting for the quiet is dropped when another comes, and an
// answer that comes back after a newer ask (or after `cancel`) is dropped too.
export interface QuietLatest<T> {
  ask: (run: () => Promise<T>) => void;
  cancel: () => void;
}

export function quietLatest<T>(quietMs: number, deliver: (answer: T) => void): QuietLatest<T> {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let newest = 0;
  const stop = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  return {
    ask(run) {
      stop();
      const number = ++newest;
      timer = setTimeout(() => {
        timer = null;
        run().then(
          (answer) => {
            if (number === newest) deliver(answer);
          },
          () => {
            // A check that failed says nothing; the next change asks again.
          },
        );
      }, quietMs);
    },
    cancel() {
      stop();
      newest += 1;
    },
  };
}
