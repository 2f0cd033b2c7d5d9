// The problem report offered after a failed preview, commit or export: composed from what failed,
// the document and the error, and shown until the user closes it (sending it or not).
import { useCallback, useState } from 'react';
import { errorText } from '../../errors/errorCode';
import type { OfferProblem } from '../../shared/problemOffer';
import { problemReport, problemTitle, type ReportInput } from '../../shared/problemReport';
import { newUuid } from '../../shared/uuid';

export interface ShownProblem {
  input: ReportInput;
  title: string;
}

export function useProblemReports() {
  const [shown, setShown] = useState<ShownProblem | null>(null);
  const offer = useCallback<OfferProblem>((kind, error, fileName) => {
    const input = problemReport(kind, errorText(error) ?? String(error), fileName, newUuid);
    setShown({ input, title: problemTitle(kind) });
  }, []);
  const close = useCallback(() => setShown(null), []);
  return { shown, offer, close };
}
