// A grant the agent may use, followed while it is live and withdrawn on the user's word.
import { useEffect } from 'react';
import { invoke } from '../../bridge/bridge';
import type { DocumentCaller } from '../../documents/types';
import { useLatest } from '../../panels/useLatest';
import { readGrantStatus, type GrantStatus } from './aiReplies';

// How often a grant the agent may still use is asked after.
const GRANT_FOLLOW_MS = 2000;

export function revokeGrant(sessionId: string, grantId: string) {
  return invoke('watermark_ai_agent_grant_status', readGrantStatus, {
    sessionId,
    grantId,
    revoke: true,
  });
}

// Follows a grant in use until it is over; a failure to read it stops the following and is shown.
export function useGrantFollowing(
  input: { call: DocumentCaller; sessionId: string },
  liveId: string | null,
  onStatus: (status: GrantStatus) => void,
  onFailure: (failure: unknown) => void,
) {
  const { call, sessionId } = input;
  const handlers = useLatest({ onStatus, onFailure });
  useEffect(() => {
    if (liveId === null) return undefined;
    let stopped = false;
    const timer = window.setInterval(() => {
      call('watermark_ai_agent_grant_status', readGrantStatus, {
        sessionId,
        grantId: liveId,
        revoke: false,
      }).then(
        (status) => {
          if (!stopped && status) handlers.current.onStatus(status);
        },
        (failure: unknown) => {
          if (stopped) return;
          stopped = true;
          window.clearInterval(timer);
          handlers.current.onFailure(failure);
        },
      );
    }, GRANT_FOLLOW_MS);
    return () => {
      stopped = true;
      window.clearInterval(timer);
    };
  }, [call, sessionId, liveId, handlers]);
}
