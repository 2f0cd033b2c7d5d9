// How a feature offers the user a problem report after one of its steps failed: the workspace
// provides the offer, which shows the report in a dialog the user may send it from. Without a
// workspace (a screen shown on its own) nothing is offered.
import { createContext, useContext } from 'react';
import type { ProblemKind } from './problemReport';

export type OfferProblem = (kind: ProblemKind, error: unknown, fileName: string) => void;

export const ProblemOfferContext = createContext<OfferProblem>(() => undefined);

export function useProblemOffer(): OfferProblem {
  return useContext(ProblemOfferContext);
}
