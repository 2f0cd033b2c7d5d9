// Whether the source can be written again in its own font, and the characters the font lacks.
import type { SourceCheck } from './unknownChars';

export function SourceCheckNote({ check }: { check: SourceCheck }) {
  return (
    <div className={check.ready ? 'panel__note' : 'panel__error'}>
      {check.ready
        ? '可以用原字体重写此文本。'
        : `不能用原字体重写：${check.message || check.reasonCode}`}
      {check.missingCharacters.length > 0 && (
        <div>缺少字符：{check.missingCharacters.join(' ')}</div>
      )}
    </div>
  );
}
