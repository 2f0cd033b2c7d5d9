// The repair of one text source's unknown characters: the codes found, a replacement text typed
// in a font of the library, its preview on the page and its commit.
import { useEffect, useState } from 'react';
import { readFontAssets, writingFonts, type FontAsset } from '../documents/fontAssets';
import { readCommitReply, readPreviewReply, type PreviewReply } from '../documents/replies';
import { errorMessage } from '../errors/messages';
import { outcomeOf } from './callOutcome';
import type { PagePanelProps } from './panelProps';
import { FontOptions } from './FontOptions';
import { RepairPreviewNote } from './RepairPreviewNote';
import {
  canCommitPreview,
  previewRequest,
  readInspection,
  type Inspection,
  type SourceRef,
} from './unknownChars';
import { UnknownCodes } from './UnknownCodes';
import { useCommandAction } from './useCommandAction';
import { useLatest } from './useLatest';
import { useOwnedPreview } from './useOwnedOutput';

interface RepairProps extends PagePanelProps {
  source: SourceRef;
}

export function SourceRepair({ doc, call, source, onCommitted, ...rest }: RepairProps) {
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
      const list = writingFonts(o.value);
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
      {inspection && <UnknownCodes inspection={inspection} />}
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
          <FontOptions fonts={fonts} />
        </select>
      </label>
      {preview && <RepairPreviewNote preview={preview} />}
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
