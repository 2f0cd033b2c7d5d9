// The stored templates of watermark settings: one chosen in place of the settings, deleted, or the
// settings saved as one.
import type { AdditionFlow } from './useWatermarkAddition';

export function AdditionTemplates({ flow }: { flow: AdditionFlow }) {
  const { state, busy, locked, problem, steps, dispatch } = flow;
  const { template, templateName } = state;
  return (
    <section className="wm-section">
      <div className="wm-row">
        <span className="wm-label">模板</span>
        <div className="wm-control">
          <select
            className="wm-select"
            aria-label="水印模板"
            data-wm-field="template"
            value={template?.id ?? ''}
            disabled={locked}
            onChange={(e) => steps.chooseTemplate(e.target.value)}
          >
            <option value="">不使用模板</option>
            {state.templates.map((t) => (
              <option key={t.id} value={t.id}>
                {t.name || '未命名模板'}
              </option>
            ))}
          </select>
          <button
            type="button"
            className="button"
            data-action="watermark-template-delete"
            disabled={locked || !template}
            onClick={() => void steps.deleteTemplate()}
          >
            删除
          </button>
        </div>
      </div>
      <div className="wm-row">
        <span className="wm-label">存为模板</span>
        <div className="wm-control">
          <input
            type="text"
            className="wm-text"
            aria-label="模板名称"
            placeholder="模板名称"
            maxLength={60}
            value={templateName}
            disabled={busy}
            onChange={(e) => dispatch({ type: 'template-named', name: e.target.value })}
          />
          <button
            type="button"
            className="button"
            data-action="watermark-template-save"
            disabled={busy || problem !== null || templateName.trim() === ''}
            onClick={() => void steps.saveTemplate()}
          >
            保存
          </button>
        </div>
      </div>
    </section>
  );
}
