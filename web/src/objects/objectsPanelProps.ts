// What each part of the objects panel is given: the panel's props, its one command action (busy
// and the error shown), its one candidate, and the note under its title.
import type { CommandAction } from '../panels/useCommandAction';
import type { usePanelCandidate } from '../panels/usePanelCandidate';
import type { WorkbenchPanelProps } from '../panels/workbenchPanelProps';

export interface ObjectsPartProps {
  panel: WorkbenchPanelProps;
  action: CommandAction;
  candidate: ReturnType<typeof usePanelCandidate>;
  // Nothing can be placed or deleted while a command runs or a candidate waits.
  blocked: boolean;
  onNote: (text: string | null) => void;
}
