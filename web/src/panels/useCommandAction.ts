// A panel's action on the document: a command run on the user's behalf, busy while it runs, its
// error kept to be shown. `run` resolves with the answer as `read` reads it, or undefined when
// the call failed (the error is then shown, and handed to `onFailed` when given) or its answer was
// dropped because the document moved on meanwhile.
import { useCallback, useRef, useState } from 'react';
import type { ReplyReader } from '../bridge/replyReader';
import type { DocumentCaller } from '../documents/types';
import { outcomeOf } from './callOutcome';
import { useLatest } from './useLatest';

export interface CommandAction {
  run: <T>(
    command: string,
    read: ReplyReader<T>,
    args: Record<string, unknown>,
    onFailed?: (error: unknown) => void,
  ) => Promise<T | undefined>;
  busy: boolean;
  error: unknown;
  // Shows a failure found outside a call, or none.
  setError: (error: unknown) => void;
}

export function useCommandAction(call: DocumentCaller): CommandAction {
  const caller = useLatest(call);
  const [running, setRunning] = useState(0);
  const [error, setError] = useState<unknown>(null);
  // Only the newest run's failure is shown: an older one no longer says what the user did last.
  const newest = useRef(0);

  const run = useCallback(
    async <T>(
      command: string,
      read: ReplyReader<T>,
      args: Record<string, unknown>,
      onFailed?: (error: unknown) => void,
    ) => {
      const number = ++newest.current;
      setRunning((n) => n + 1);
      setError(null);
      const outcome = await outcomeOf(caller.current(command, read, args));
      setRunning((n) => n - 1);
      if (outcome === null) return undefined;
      if (outcome.ok) return outcome.value;
      if (number === newest.current) setError(outcome.error);
      onFailed?.(outcome.error);
      return undefined;
    },
    [caller],
  );

  return { run, busy: running > 0, error, setError };
}
