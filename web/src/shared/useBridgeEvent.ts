// Follows one event of the shell for as long as the component lives; the handler may change
// between renders without the subscription being renewed.
import { useEffect, useRef } from 'react';
import { listen } from '../bridge/bridge';

export function useBridgeEvent(event: string, handler: (payload: unknown) => void): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(
    () =>
      listen(event, (payload) => {
        latest.current(payload);
      }),
    [event],
  );
}
