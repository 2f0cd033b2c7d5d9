// Sending a problem report to the maker, from the dialog after a failed save or from the
// settings screen: idle, sending, sent (with the id the maker filed it under) or failed.
import { useCallback, useState } from 'react';
import { invoke } from '../bridge/bridge';
import { errorMessage } from '../errors/messages';
import { readReportReceipt, type ReportInput } from './problemReport';

export type Sending =
  | { state: 'idle' }
  | { state: 'sending' }
  | { state: 'sent'; id: string }
  | { state: 'failed'; message: string };

export function useReportSubmission() {
  const [sending, setSending] = useState<Sending>({ state: 'idle' });
  const submit = useCallback((input: ReportInput) => {
    setSending({ state: 'sending' });
    invoke('report_submit', readReportReceipt, { input })
      .then((result) => setSending({ state: 'sent', id: result.id }))
      .catch((error: unknown) => setSending({ state: 'failed', message: errorMessage(error) }));
  }, []);
  return { sending, submit };
}
