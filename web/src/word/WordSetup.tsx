// Before the conversion: the pages to convert and the way of converting, with a style reference
// imported for re-flowing, and what stands in the way of starting.
import type { OpenDocument } from '../documents/types';
import type { WordExportFlow } from './useWordExport';
import type { WordChoice } from './wordRequest';
import { WordOption } from './WordOption';

interface Props {
  flow: WordExportFlow;
  doc: OpenDocument;
  currentPage: number;
}

export function WordSetup({ flow, doc, currentPage }: Props) {
  const { choice, styleBusy, styleError } = flow.state;
  const { chosen } = flow;
  const change = (next: Partial<WordChoice>) => flow.dispatch({ type: 'choice', change: next });
  const importStyle = flow.steps.importStyle;
  return (
    <>
      <fieldset className="word-group">
        <legend>页面</legend>
        <WordOption
          group="word-pages"
          value="all"
          checked={choice.pages === 'all'}
          onChoose={() => change({ pages: 'all' })}
        >
          全部页面（共 {doc.pageCount} 页）
        </WordOption>
        <WordOption
          group="word-pages"
          value="current"
          checked={choice.pages === 'current'}
          onChoose={() => change({ pages: 'current' })}
        >
          当前页（第 {currentPage + 1} 页）
        </WordOption>
        <WordOption
          group="word-pages"
          value="typed"
          checked={choice.pages === 'typed'}
          onChoose={() => change({ pages: 'typed' })}
        >
          指定页面
          <input
            type="text"
            className="word-typed"
            placeholder="例如 1-3, 5"
            aria-label="要转换的页面"
            value={choice.typed}
            onFocus={() => change({ pages: 'typed' })}
            onChange={(e) => change({ pages: 'typed', typed: e.target.value })}
          />
        </WordOption>
      </fieldset>
      <fieldset className="word-group">
        <legend>转换方式</legend>
        <WordOption
          group="word-mode"
          value="preserve"
          checked={choice.mode === 'preserve'}
          onChoose={() => change({ mode: 'preserve' })}
        >
          保留版面：与原页面的排版一致
        </WordOption>
        <WordOption
          group="word-mode"
          value="reflow"
          checked={choice.mode === 'reflow'}
          onChoose={() => change({ mode: 'reflow' })}
        >
          重排文字：便于继续编辑
        </WordOption>
        {choice.mode === 'reflow' && (
          <div className="word-style">
            <span className="word-style-text" data-word-style={choice.styleId ?? ''}>
              {choice.styleId ? '已导入 Word 样式参考' : '不使用样式参考'}
            </span>
            <button
              type="button"
              className="button"
              data-action="word-style"
              disabled={styleBusy}
              onClick={() => void importStyle()}
            >
              {styleBusy ? '正在导入…' : choice.styleId ? '更换…' : '导入样式参考…'}
            </button>
            {choice.styleId && (
              <button
                type="button"
                className="button"
                data-action="word-style-clear"
                onClick={() => change({ styleId: null })}
              >
                不使用
              </button>
            )}
          </div>
        )}
      </fieldset>
      {styleError && <p className="dialog-note error">{styleError}</p>}
      {'problem' in chosen && (choice.pages !== 'typed' || choice.typed.trim() !== '') && (
        <p className="dialog-note error">{chosen.problem}</p>
      )}
    </>
  );
}
