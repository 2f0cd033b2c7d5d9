// Unknown characters of a text source: the codes that have no Unicode meaning, a replacement
// text typed by the user in a font of the library, its preview on the page and its commit.
import { useEffect, useState } from 'react';
import { readFontAssets, type FontAsset } from '../documents/fontAssets';
import {
  issueText,
  readCommitReply,
  readPreviewReply,
  type PreviewReply,
} from '../documents/replies';
import { errorMessage } from '../errors/messages';
import { outcomeOf } from './callOutcome';
import type { PagePanelProps } from './panelProps';
import {
  canCommitPreview,
  previewRequest,
  readInspection,
  type Inspection,
  type SourceRef,
} from './unknownChars';
import { useCommandAction } from './useCommandAction';
import { useLatest } from './useLatest';
import { useOwnedPreview } from './useOwnedOutput';
import { useSourceListing } from './useSourceListing';
import './panels.css';

export interface UnknownCharsPanelProps extends PagePanelProps {
  // The source to inspect; without one the panel offers the page's sources to choose from.
  source?: SourceRef | null;
}

export function UnknownCharsPanel(props: UnknownCharsPanelProps) {
  const [picked, setPicked] = useState<SourceRef | null>(null);
  const source = props.source ?? picked;
  // A chosen source keeps its own page while the view scrolls on; a new revision ends it, since
  // source ids hold only under the listing they came from.
  useEffect(() => setPicked(null), [props.doc.sessionId, props.doc.revisionId]);
  return (
    <section className="panel unknown-chars-panel" aria-label="未知字符">
      <h3 className="panel__title">未知字符</h3>
      {picked && !props.source && (
        <button type="button" className="panel__button" onClick={() => setPicked(null)}>
          返回文本源列表
        </button>
      )}
      {source ? (
        <SourceRepair key={`${source.sourceId}@${source.revision}`} {...props} source={source} />
      ) : (
        <SourcePicker {...props} onPick={setPicked} />
      )}
    </section>
  );
}

interface PickerProps extends PagePanelProps {
  onPick: (s: SourceRef) => void;
}

function SourcePicker({ doc, call, pageIndex, onPick }: PickerProps) {
  const { listing, loading, error, loadMore } = useSourceListing(doc, call, pageIndex);
  return (
    <>
      <p className="panel__note">选择第 {pageIndex + 1} 页上的一个文本源进行检查。</p>
      {error != null && <p className="panel__error">{errorMessage(error)}</p>}
      <ul className="unknown-chars-panel__sources">
        {listing?.items.map((item) => (
          <li key={item.sourceId}>
            <button
              type="button"
              className="panel__row-button"
              onClick={() =>
                onPick({ pageIndex, sourceId: item.sourceId, revision: listing.revision })
              }
            >
              {item.textPreview || '（无文本）'}
            </button>
          </li>
        ))}
      </ul>
      {loading && <p className="panel__note">正在读取…</p>}
      {listing?.nextOffset != null && !loading && (
        <button type="button" className="panel__button" onClick={loadMore}>
          加载更多
        </button>
      )}
    </>
  );
}

interface RepairProps extends UnknownCharsPanelProps {
  source: SourceRef;
}

function SourceRepair({ doc, call, source, onCommitted, ...rest }: RepairProps) {
  const caller = useLatest(call);
  const { run, busy, error, setError } = useCommandAction(call);
  // A candidate left on the page when the panel goes would hide the committed document.
  const onPreview = useOwnedPreview(rest.onPreview).show;
  const [inspection, setInspection] = useState<Inspection | null>(null);
  const [fonts, setFonts] = useState<FontAsset[]>([]);
  const [fontAssetId, setFontAssetId] = useState('');
  const [text, setText] = useState('');
  const [preview, setPreview] = useState<PreviewReply | null>(null);

  useEffect(() => {
    let live = true;
    const args = {
      sessionId: doc.sessionId,
      page: source.pageIndex,
      sourceId: source.sourceId,
      revision: source.revision,
    };
    void outcomeOf(caller.current('editor_unknown_unicode_inspect', readInspection, args)).then(
      (o) => {
        if (!live || o === null) return;
        if (o.ok) setInspection(o.value);
        else setError(o.error);
      },
    );
    void outcomeOf(caller.current('editor_fonts', readFontAssets, {})).then((o) => {
      if (!live || !o?.ok) return;
      const list = o.value;
      setFonts(list);
      setFontAssetId((chosen) => chosen || (list[0]?.assetId ?? ''));
    });
    return () => {
      live = false;
    };
  }, [caller, setError, doc.sessionId, source.pageIndex, source.sourceId, source.revision]);

  async function runPreview() {
    const read = await run('editor_unknown_unicode_preview', readPreviewReply, {
      sessionId: doc.sessionId,
      request: previewRequest(source, text, fontAssetId),
    });
    if (!read) return;
    setPreview(read);
    onPreview({ previewId: read.previewId, kind: 'unknown-unicode', fileSize: read.fileSize });
  }

  async function commit() {
    if (!preview || !canCommitPreview(preview)) return;
    const reply = await run('editor_unknown_unicode_commit', readCommitReply, {
      sessionId: doc.sessionId,
      request: { previewId: preview.previewId },
    });
    if (!reply) return;
    setPreview(null);
    onPreview(null);
    onCommitted(reply);
  }

  function discard() {
    setPreview(null);
    onPreview(null);
  }

  return (
    <div className="unknown-chars-panel__repair">
      {error != null && <p className="panel__error">{errorMessage(error)}</p>}
      {inspection && (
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
      )}
      <label className="panel__field">
        <span>替换文本</span>
        <textarea
          value={text}
          rows={3}
          disabled={preview !== null}
          onChange={(e) => setText(e.target.value)}
        />
      </label>
      <label className="panel__field">
        <span>字体</span>
        <select
          value={fontAssetId}
          disabled={preview !== null}
          onChange={(e) => setFontAssetId(e.target.value)}
        >
          {fonts.length === 0 && <option value="">（字体库为空）</option>}
          {fonts.map((f) => (
            <option key={f.assetId} value={f.assetId}>
              {f.family || f.assetId}
            </option>
          ))}
        </select>
      </label>
      {preview && (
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
      )}
      <div className="panel__actions">
        {preview === null ? (
          <button
            type="button"
            className="panel__button panel__button--primary"
            disabled={busy || text === '' || fontAssetId === ''}
            onClick={() => void runPreview()}
          >
            预览
          </button>
        ) : (
          <>
            <button
              type="button"
              className="panel__button panel__button--primary"
              disabled={busy || !canCommitPreview(preview)}
              onClick={() => void commit()}
            >
              提交
            </button>
            <button type="button" className="panel__button" disabled={busy} onClick={discard}>
              取消
            </button>
          </>
        )}
      </div>
    </div>
  );
}
