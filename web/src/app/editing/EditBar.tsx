// Shown while a text unit is being edited: the font to write with, whether the text can be
// written in it, the preflight's advice, the candidate's warnings, and preview, commit and cancel.
import { Check, Eye, LoaderCircle, X } from 'lucide-react';
import type { FontAsset } from '../../documents/fontAssets';
import { FontOptions } from '../../panels/FontOptions';
import type { SourceCheck } from '../../panels/unknownChars';
import { missingCharactersNote } from './missingCharacters';
import type { TextEditing } from './textEditState';

interface EditBarProps {
  editing: TextEditing;
  previewShown: boolean;
  fonts: FontAsset[];
  // The engine's word on writing the text as it stands in its font; none until it is asked.
  sourceCheck: SourceCheck | null;
  onChooseFont: (id: string | null) => void;
  onTakeSuggestedSize: () => void;
  onPreview: () => void;
  onCommit: () => void;
  onCancel: () => void;
}

export function EditBar(props: EditBarProps) {
  const { editing, previewShown } = props;
  const unchanged =
    editing.text === editing.unit.text && editing.fontAssetId === null && editing.fontSize === null;
  const missing =
    props.sourceCheck && !props.sourceCheck.ready
      ? missingCharactersNote(props.sourceCheck, props.fonts)
      : null;
  return (
    <div className="editbar" role="toolbar" aria-label="文字编辑">
      <span className="editbar-label">编辑文字 · 第 {editing.pageIndex + 1} 页</span>
      <label className="editbar-font">
        字体
        <select
          value={editing.fontAssetId ?? ''}
          disabled={editing.busy}
          onChange={(event) => props.onChooseFont(event.target.value || null)}
        >
          <option value="">保持原字体</option>
          <FontOptions fonts={props.fonts} />
        </select>
      </label>
      {editing.fontSize !== null && (
        <span className="editbar-size">字号 {editing.fontSize} pt</span>
      )}
      {missing && (
        <span className="editbar-warning" data-source-check="unavailable">
          {missing.text}
          {missing.font && (
            <button
              type="button"
              className="editbar-link"
              data-action="choose-matching-font"
              onClick={() => props.onChooseFont(missing.font?.assetId ?? null)}
            >
              改用此字体
            </button>
          )}
        </span>
      )}
      {editing.advice && (
        <span className="editbar-advice">
          {editing.advice}
          {editing.suggestedFontSize !== null && (
            <button type="button" className="editbar-link" onClick={props.onTakeSuggestedSize}>
              使用建议字号
            </button>
          )}
        </span>
      )}
      {previewShown && editing.warnings.length > 0 && (
        <span className="editbar-warning" title={editing.warnings.join('\n')}>
          预览有 {editing.warnings.length} 条提示：{editing.warnings[0]}
        </span>
      )}
      <span className="editbar-spacer" />
      {editing.busy && <LoaderCircle className="spin" size={16} aria-label="正在处理" />}
      <button type="button" className="button" data-action="text-cancel" onClick={props.onCancel}>
        <X size={14} aria-hidden /> 取消
      </button>
      <button
        type="button"
        className="button"
        data-action="text-preview"
        disabled={editing.busy || unchanged}
        onClick={props.onPreview}
      >
        <Eye size={14} aria-hidden /> 预览
      </button>
      <button
        type="button"
        className="button primary"
        data-action="text-commit"
        disabled={editing.busy || !previewShown}
        onClick={props.onCommit}
      >
        <Check size={14} aria-hidden /> {editing.warnings.length > 0 ? '确认并应用' : '应用'}
      </button>
    </div>
  );
}
