// Find and replace in the whole document: the query, the matches it finds listed by page, then
// "replace" (the chosen match) or "replace all"; the result is shown as a candidate on the pages
// and applied in one commit, so one undo takes it all back.
import { useEffect, useRef } from 'react';
import { errorMessage } from '../errors/messages';
import { CandidateBar } from '../panels/CandidateBar';
import type { PanelProps } from '../panels/panelProps';
import { ReplaceForm } from './ReplaceForm';
import { ReplaceMatchList } from './ReplaceMatchList';
import { ReplaceRefusals } from './ReplaceRefusals';
import type { UpdateOperation } from './replacePlan';
import { useReplace } from './useReplace';
import '../panels/panels.css';
import './replace.css';

export interface ReplacePanelProps extends PanelProps {
  updateOperation: UpdateOperation;
  // Raised to put the cursor in the find box (Ctrl+H).
  focus: number;
}

export function ReplacePanel(props: ReplacePanelProps) {
  const { state, show, action, candidate, search, replace, retry, commit, discard, left } =
    useReplace(props);
  const { step, matches } = state;
  const box = useRef<HTMLElement | null>(null);
  useEffect(() => {
    box.current?.querySelector<HTMLInputElement>('input[name="find"]')?.focus();
  }, [props.focus]);

  const working = step === 'searching' || step === 'checking' || step === 'previewing';
  const held = working || step === 'previewed' || step === 'refused' || step === 'committing';
  const chosen = state.chosen === null ? undefined : matches[state.chosen];
  function choose(index: number) {
    show({ type: 'chosen', index });
    const match = matches[index];
    if (match) props.onGoToPage(match.pageIndex);
  }

  return (
    <section className="panel replace-panel" aria-label="查找和替换" ref={box} data-step={step}>
      <ReplaceForm
        query={state.query}
        busy={held}
        onChange={(query) => show({ type: 'query-changed', query })}
        onSearch={() => void search()}
      />
      {state.searched && step !== 'searching' && (
        <p className="panel__note" data-match-count={matches.length}>
          找到 {matches.length} 处可替换
          {state.skipped > 0 && `，另有 ${state.skipped} 处不可编辑或跨越多段文字，无法替换`}。
        </p>
      )}
      {step === 'searching' && <p className="panel__note">正在查找……</p>}
      {step === 'checking' && <p className="panel__note">正在检查能否用原字体写入……</p>}
      {state.replaced > 0 && (
        <p className="panel__note" data-replaced={state.replaced}>
          已替换 {state.replaced} 处。可用撤销一次全部撤回，保存后写入文件。
        </p>
      )}
      {action.error != null && <p className="panel__error">{errorMessage(action.error)}</p>}
      <ReplaceRefusals refusals={state.refusals} />
      {step === 'refused' && (
        <div className="panel__actions">
          <button type="button" className="panel__button" onClick={() => show({ type: 'stopped' })}>
            取消
          </button>
          <button
            type="button"
            className="panel__button panel__button--primary"
            data-action="replace-retry"
            disabled={left() === 0}
            onClick={() => void retry()}
          >
            跳过这些文字，替换其余 {left()} 段
          </button>
        </div>
      )}
      {candidate.pending && step === 'previewed' ? (
        <CandidateBar
          pending={candidate.pending}
          busy={action.busy}
          onCommit={() => void commit()}
          onDiscard={discard}
        />
      ) : (
        matches.length > 0 &&
        step !== 'refused' && (
          <div className="panel__actions">
            <button
              type="button"
              className="panel__button"
              data-action="replace-one"
              disabled={held || !chosen}
              title={chosen ? undefined : '先在列表中选一处'}
              onClick={() => void replace('one')}
            >
              替换
            </button>
            <button
              type="button"
              className="panel__button panel__button--primary"
              data-action="replace-all"
              disabled={held}
              onClick={() => void replace('all')}
            >
              全部替换
            </button>
          </div>
        )
      )}
      <ReplaceMatchList matches={matches} chosen={state.chosen} onChoose={choose} />
    </section>
  );
}
