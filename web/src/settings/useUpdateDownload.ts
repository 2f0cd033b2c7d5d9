// Opening the download of the offered upgrade in the browser; the shell holds the link.
import { useState } from 'react';
import { invoke } from '../bridge/bridge';
import { readNull } from '../bridge/replyReader';
import { useCommandAction } from '../panels/useCommandAction';

export function useUpdateDownload() {
  const action = useCommandAction(invoke);
  const [opened, setOpened] = useState(false);
  const start = async () => {
    if ((await action.run('update_open_download', readNull, {})) === null) setOpened(true);
  };
  return { start, busy: action.busy, error: action.error, opened };
}
