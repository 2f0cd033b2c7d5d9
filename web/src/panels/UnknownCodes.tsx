// The codes of a text source that have no Unicode meaning, as the inspection found them.
import type { Inspection } from './unknownChars';

export function UnknownCodes({ inspection }: { inspection: Inspection }) {
  return (
    <div className="unknown-chars-panel__codes">
      {inspection.codes.length === 0 ? (
        <p className="panel__note">此文本源没有未知字符。</p>
      ) : (
        <>
          <p className="panel__note">
            {inspection.operandCount} 个文本操作数中共有 {inspection.codeCount} 个未知字符代码：
          </p>
          <div className="unknown-chars-panel__code-list">
            {inspection.codes.map((code) => (
              <code key={code}>{code}</code>
            ))}
          </div>
        </>
      )}
    </div>
  );
}
