// The pages a watermark goes on, and what stands in the way of a preview: pages still being read,
// a typed list that does not read, settings that do not fit.
import { PageChoiceField } from './shared/PageChoiceField';
import type { AdditionFlow } from './useWatermarkAddition';
import type { WatermarkPageChoice } from './watermarkStyle';

const PAGE_CHOICES: readonly (readonly [WatermarkPageChoice, string])[] = [
  ['all', '全部页面'],
  ['current', '当前页'],
  ['odd', '奇数页'],
  ['even', '偶数页'],
  ['typed', '指定页面'],
];

export function AdditionPages({ flow }: { flow: AdditionFlow }) {
  const { state, chosen, problem } = flow;
  const { pageChoice, typed } = state;
  return (
    <section className="wm-section">
      <PageChoiceField
        label="页面"
        choiceLabel="添加水印的页面"
        typedLabel="指定页面"
        field="pages"
        choices={PAGE_CHOICES}
        choice={pageChoice}
        typed={typed}
        disabled={flow.busy}
        onChange={flow.steps.choosePages}
      />
      {state.pages === null && <p className="wm-note">正在读取页面…</p>}
      {chosen && 'problem' in chosen && (pageChoice !== 'typed' || typed.trim() !== '') && (
        <p className="wm-note error">{chosen.problem}</p>
      )}
      {problem && <p className="wm-note error">{problem}</p>}
    </section>
  );
}
