// The dialog's buttons: cancel or start before the conversion, stop it while it runs (or leave,
// where stopping would only wait), and start over or finish after it.
import type { WordExportFlow } from './useWordExport';
import { stopLeaves } from './wordConversion';
import { anySaving } from './wordExportState';

// Closing stops a conversion still running (see useWordConversion), and never waits for a start
// still unanswered.
export function WordActions({ flow, close }: { flow: WordExportFlow; close: () => void }) {
  const { started, chosen, conversion } = flow;
  const state = conversion.state;
  const styleBusy = flow.state.styleBusy;
  const saving = anySaving(flow.state);
  const start = flow.steps.start;
  return !started ? (
    <>
      <button type="button" className="button" data-action="word-close" onClick={close}>
        取消
      </button>
      <button
        type="button"
        className="button primary"
        data-action="word-start"
        disabled={!('pages' in chosen) || styleBusy}
        onClick={start}
      >
        开始转换
      </button>
    </>
  ) : state.running ? (
    <button
      type="button"
      className="button"
      data-action="word-cancel"
      disabled={state.cancelAsked}
      onClick={stopLeaves(state) ? close : conversion.cancel}
    >
      {state.cancelAsked ? '正在停止…' : '停止转换'}
    </button>
  ) : (
    <>
      <button
        type="button"
        className="button"
        data-action="word-again"
        disabled={saving}
        onClick={conversion.reset}
      >
        重新设置
      </button>
      <button
        type="button"
        className="button primary"
        data-action="word-close"
        disabled={saving}
        onClick={close}
      >
        完成
      </button>
    </>
  );
}
