// The engine's health as the start screen and the status bar show it, asked now and then. The
// shell notices a dead engine only when asked, and then announces "sidecar-instance-changed":
// the engine shown is then a new one, asked at once.
import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../../bridge/bridge';
import { readRecord, readText, type ReplyReader } from '../../bridge/replyReader';
import { errorMessage } from '../../errors/messages';
import { useBridgeEvent } from '../../shared/useBridgeEvent';

export type SidecarHealth =
  | { state: 'checking' }
  | { state: 'ok'; serviceVersion: string }
  | { state: 'failed'; message: string };

const kHealthEveryMs = 20_000;

const readServiceVersion: ReplyReader<string> = (reply) =>
  readText(readRecord(reply)?.serviceVersion) ?? undefined;

export function useSidecarHealth(): { health: SidecarHealth; recheck: () => void } {
  const [health, setHealth] = useState<SidecarHealth>({ state: 'checking' });
  const recheck = useCallback(() => {
    invoke('editor_sidecar_health', readServiceVersion)
      .then((serviceVersion) => setHealth({ state: 'ok', serviceVersion }))
      .catch((error: unknown) => setHealth({ state: 'failed', message: errorMessage(error) }));
  }, []);
  useBridgeEvent('sidecar-instance-changed', () => {
    setHealth({ state: 'checking' });
    recheck();
  });
  useEffect(() => {
    recheck();
    const timer = window.setInterval(recheck, kHealthEveryMs);
    return () => window.clearInterval(timer);
  }, [recheck]);
  return { health, recheck };
}
