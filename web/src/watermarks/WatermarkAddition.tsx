// Adding a watermark: its settings, the pages it goes on and the stored templates, then a preview
// the page view shows in place of the document, applied (committed as an edit of the document) or
// dropped as every other edit is; the watermark previewed is kept as a draft until it is applied
// or let go. Each part is a component of its own over the flow of useWatermarkAddition.
import { AdditionPages } from './AdditionPages';
import { AdditionTemplates } from './AdditionTemplates';
import { PreviewFooter } from './shared/PreviewFooter';
import { useWatermarkAddition, type WatermarkAdditionProps } from './useWatermarkAddition';
import { WatermarkStyleFields } from './WatermarkStyleFields';

export type { WatermarkAdditionProps } from './useWatermarkAddition';

export function WatermarkAddition(props: WatermarkAdditionProps) {
  const flow = useWatermarkAddition(props);
  const { state, shown, busy, steps } = flow;
  return (
    <div className="wm-tool" data-watermark-addition>
      <div className="wm-body">
        <AdditionTemplates flow={flow} />
        <section className="wm-section">
          <WatermarkStyleFields
            style={state.style}
            fonts={props.fonts}
            imageName={state.imageName}
            imageBusy={state.imageBusy}
            disabled={busy}
            onChange={steps.change}
            onPickImage={() => void steps.pickImage()}
          />
        </section>
        <AdditionPages flow={flow} />
      </div>
      <PreviewFooter
        tool="watermark"
        error={flow.error}
        shown={
          shown && {
            previewId: shown.previewId,
            text: '页面中显示的是添加水印后的预览。',
            warnings: shown.warnings,
          }
        }
        busy={busy}
        previewAction="watermark-preview"
        previewLabel="预览"
        previewDisabled={busy || flow.pageIds === null || flow.problem !== null}
        onPreview={() => void steps.makePreview()}
        onApply={() => void steps.apply()}
        onDiscard={steps.discard}
      />
    </div>
  );
}
