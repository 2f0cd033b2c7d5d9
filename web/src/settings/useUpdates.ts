// The update check: once, quietly, when the workbench starts (a failure only marks the check
// failed), and again when the user asks. An upgrade either check finds is offered in the update
// dialog; the download link opens in the browser through the shell, which alone knows it.
import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../bridge/bridge';
import { readUpdateCheck, type UpdateCheck } from './settingsReplies';

export type UpdateState =
  | { status: 'idle' }
  | { status: 'checking' }
  | { status: 'done'; result: UpdateCheck }
  | { status: 'failed'; error: unknown };

export function useUpdates() {
  const [state, setState] = useState<UpdateState>({ status: 'idle' });
  const [offer, setOffer] = useState<UpdateCheck | null>(null);

  const run = useCallback(async () => {
    setState({ status: 'checking' });
    try {
      const result = await invoke('update_check', readUpdateCheck);
      setState({ status: 'done', result });
      if (result.upgrade) setOffer(result);
    } catch (error) {
      setState({ status: 'failed', error });
    }
  }, []);

  useEffect(() => {
    void run();
  }, [run]);

  const checkNow = useCallback(() => void run(), [run]);
  // A mandatory upgrade stays offered.
  const dismissOffer = useCallback(
    () => setOffer((shown) => (shown?.upgrade?.force ? shown : null)),
    [],
  );

  return { state, offer, checkNow, dismissOffer };
}
