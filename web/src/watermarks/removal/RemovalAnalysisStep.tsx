// The analysis: the pages it reads, and starting it, stopping it or starting it over.
import { PageChoiceField } from '../shared/PageChoiceField';
import type { RemovalPageChoice } from './removalState';
import type { RemovalFlow } from './useRemovalWorkspace';

const PAGE_CHOICES: readonly (readonly [RemovalPageChoice, string])[] = [
  ['all', '全部页面'],
  ['current', '当前页'],
  ['typed', '指定页面'],
];

export function RemovalAnalysisStep({ flow }: { flow: RemovalFlow }) {
  const { state, pages, locked, steps, dispatch } = flow;
  const { analysing } = state.setup;
  return (
    <section className="wm-section">
      <PageChoiceField
        label="分析"
        choiceLabel="分析的页面"
        typedLabel="指定分析的页面"
        choices={PAGE_CHOICES}
        choice={state.setup.pageChoice}
        typed={state.setup.typed}
        disabled={locked}
        onChange={(choice, typed) => dispatch({ type: 'pages-chosen', choice, typed })}
      >
        {analysing ? (
          <button
            type="button"
            className="button"
            data-action="removal-stop"
            onClick={steps.stopAnalysis}
          >
            停止
          </button>
        ) : (
          <button
            type="button"
            className="button primary"
            data-action="removal-analyse"
            disabled={locked || !pages || pages.length === 0}
            onClick={() => void steps.analyse()}
          >
            {state.analysis ? '重新分析' : '开始分析'}
          </button>
        )}
      </PageChoiceField>
      {analysing && <p className="wm-note">正在分析页面中的水印…</p>}
      {!analysing && !state.analysis && (
        <p className="wm-note">先分析页面，找出其中的水印，再选择要去除的水印。</p>
      )}
    </section>
  );
}
