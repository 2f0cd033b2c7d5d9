// The units a replacement leaves as they are, because the engine cannot write their new text,
// each named with its page and the reason.
import type { Refusal } from './replaceState';

export function ReplaceRefusals({ refusals }: { refusals: readonly Refusal[] }) {
  if (refusals.length === 0) return null;
  return (
    <div className="replace-panel__refusals" data-refusals={refusals.length}>
      <p className="panel__error">以下 {refusals.length} 处文字无法替换，将保持原样：</p>
      <ul className="panel__issues">
        {refusals.map((r, i) => (
          <li key={i}>
            第 {r.pageIndex + 1} 页“{r.text}”：{r.reason}
          </li>
        ))}
      </ul>
    </div>
  );
}
