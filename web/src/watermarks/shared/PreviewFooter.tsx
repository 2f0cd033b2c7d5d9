// The foot of a watermark tool: what failed, what the page view's preview shows with the
// warnings on it, and the preview's buttons: make one, or apply or drop the one shown.
import { errorMessage } from '../../errors/messages';

export interface ShownPreviewNote {
  previewId: string;
  text: string;
  warnings: string[];
}

interface PreviewFooterProps {
  // Names the buttons ("<tool>-apply", "<tool>-discard") and the note of the preview shown
  // ("data-<tool>-preview").
  tool: string;
  error: unknown;
  shown: ShownPreviewNote | null;
  busy: boolean;
  previewAction: string;
  previewLabel: string;
  previewDisabled: boolean;
  onPreview: () => void;
  onApply: () => void;
  onDiscard: () => void;
}

export function PreviewFooter(props: PreviewFooterProps) {
  const { tool, shown, busy } = props;
  return (
    <div className="wm-footer">
      {props.error !== null && <p className="wm-note error">{errorMessage(props.error)}</p>}
      {shown && (
        <div {...{ [`data-${tool}-preview`]: shown.previewId }}>
          <p className="wm-note">{shown.text}</p>
          {shown.warnings.map((warning) => (
            <p key={warning} className="wm-note warn">
              {warning}
            </p>
          ))}
        </div>
      )}
      <div className="wm-actions">
        {shown ? (
          <>
            <button
              type="button"
              className="button"
              data-action={`${tool}-discard`}
              disabled={busy}
              onClick={props.onDiscard}
            >
              放弃
            </button>
            <button
              type="button"
              className="button primary"
              data-action={`${tool}-apply`}
              disabled={busy}
              onClick={props.onApply}
            >
              应用
            </button>
          </>
        ) : (
          <button
            type="button"
            className="button primary"
            data-action={props.previewAction}
            disabled={props.previewDisabled}
            onClick={props.onPreview}
          >
            {props.previewLabel}
          </button>
        )}
      </div>
    </div>
  );
}
