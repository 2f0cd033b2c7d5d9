// Whether the replacement's preview passed the engine's checks, and the issues it found.
import { issueText, type PreviewReply } from '../documents/replies';
import { canCommitPreview } from './unknownChars';

export function RepairPreviewNote({ preview }: { preview: PreviewReply }) {
  return (
    <div className="unknown-chars-panel__preview">
      <p className={canCommitPreview(preview) ? 'panel__note' : 'panel__error'}>
        {canCommitPreview(preview)
          ? '预览已通过校验，可以提交。'
          : '预览未完全通过校验，不能提交。'}
      </p>
      {preview.issues.length > 0 && (
        <ul className="panel__issues">
          {preview.issues.map((issue, i) => (
            <li key={i}>{issueText(issue)}</li>
          ))}
        </ul>
      )}
    </div>
  );
}
