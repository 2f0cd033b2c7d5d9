// One text source of the sources panel: its whole text read slice by slice and its place on the
// page, its deletion after the user saw what it reaches, whether it can be written again in its
// own font, and its unknown characters.
import { useEffect, useState } from 'react';
import { Trash2 } from 'lucide-react';
import { readCommitReply } from '../documents/replies';
import { errorMessage } from '../errors/messages';
import type { PagePanelProps } from './panelProps';
import {
  appendDetail,
  preparationLive,
  readDetail,
  readPreparation,
  stateLabel,
  type DeletePreparation,
  type SourceDetail,
  type SourceItem,
} from './sourceReplies';
import {
  readSourceCheck,
  sourceCheckRequest,
  type SourceCheck,
  type SourceRef,
} from './unknownChars';
import { SourceCheckNote } from './SourceCheckNote';
import { SourceDeleteConfirm } from './SourceDeleteConfirm';
import { UnknownCharsPanel } from './UnknownCharsPanel';
import { useCommandAction } from './useCommandAction';
import { useLatest } from './useLatest';
import './panels.css';

export interface SourceDetailProps extends PagePanelProps {
  item: SourceItem;
  source: SourceRef;
  onDeleted: () => void;
}

export function SourceDetailView(props: SourceDetailProps) {
  const { doc, call, item, source, onHighlights, onCommitted, onDeleted } = props;
  const { run, busy, error } = useCommandAction(call);
  const [detail, setDetail] = useState<SourceDetail | null>(null);
  const [prepared, setPrepared] = useState<{ p: DeletePreparation; at: number } | null>(null);
  const [check, setCheck] = useState<SourceCheck | null>(null);
  const [showUnknown, setShowUnknown] = useState(false);
  const [expired, setExpired] = useState(false);

  async function readSlice(offset: number, shown: SourceDetail | null) {
    const slice = await run('editor_source_detail', readDetail, {
      sessionId: doc.sessionId,
      page: source.pageIndex,
      sourceId: source.sourceId,
      revision: source.revision,
      offset,
    });
    if (!slice) return;
    const next = shown ? appendDetail(shown, slice) : slice;
    setDetail(next);
    if (shown) return;
    onHighlights(next.place ? [{ pageIndex: source.pageIndex, rects: [next.place] }] : []);
  }

  // The view is keyed by listing revision and source: it reads its source once, when shown.
  const firstSlice = useLatest(() => readSlice(0, null));
  useEffect(() => {
    void firstSlice.current();
  }, [firstSlice]);

  async function prepareDelete() {
    setExpired(false);
    const p = await run('editor_source_delete_prepare', readPreparation, {
      sessionId: doc.sessionId,
      page: source.pageIndex,
      sourceId: source.sourceId,
      revision: source.revision,
    });
    if (p) setPrepared({ p, at: Date.now() });
  }

  async function confirmDelete() {
    if (!prepared) return;
    if (!preparationLive(prepared.p, prepared.at, Date.now())) {
      setPrepared(null);
      setExpired(true);
      return;
    }
    const reply = await run('editor_source_delete_commit', readCommitReply, {
      sessionId: doc.sessionId,
      confirmationId: prepared.p.confirmationId,
      confirmed: true,
    });
    setPrepared(null);
    if (!reply) return;
    onHighlights([]);
    onDeleted();
    onCommitted(reply);
  }

  async function runCheck(unitId: string, text: string) {
    const checked = await run('editor_source_text_check', readSourceCheck, {
      sessionId: doc.sessionId,
      request: sourceCheckRequest(doc.revisionId, unitId, text),
    });
    if (checked) setCheck(checked);
  }

  // The check rewrites the unit with the text it holds, so it waits until all of it is read.
  const fullText = detail?.nextOffset === null ? detail.text : null;
  const canChange = !item.readOnly && !(detail?.readOnly ?? false);
  const nextOffset = detail?.nextOffset ?? null;
  const unitId = item.editableUnitId;

  return (
    <div className="sources-panel__detail" data-source-detail={source.sourceId}>
      {error != null && <p className="panel__error">{errorMessage(error)}</p>}
      {expired && <p className="panel__error">删除确认已过期，请重新删除。</p>}
      <div className="sources-panel__full-text">
        {detail ? (detail.text ?? '（无法读取文本）') : '正在读取…'}
      </div>
      {detail && nextOffset !== null && (
        <button
          type="button"
          className="panel__button"
          onClick={() => void readSlice(nextOffset, detail)}
        >
          继续读取文本
        </button>
      )}
      <dl className="sources-panel__facts">
        <dt>字符数</dt>
        <dd>{detail?.textLength ?? '未知'}</dd>
        <dt>位置</dt>
        <dd>{stateLabel('location', item.location)}</dd>
        <dt>相对页面</dt>
        <dd>{stateLabel('metricPageRelation', item.metricPageRelation)}</dd>
        {detail && !detail.place && (
          <>
            <dt>页面位置</dt>
            <dd>无法定位</dd>
          </>
        )}
      </dl>
      {check && <SourceCheckNote check={check} />}
      {prepared ? (
        <SourceDeleteConfirm
          prepared={prepared.p}
          busy={busy}
          onConfirm={() => void confirmDelete()}
          onCancel={() => setPrepared(null)}
        />
      ) : (
        <div className="panel__actions">
          <button
            type="button"
            className="panel__button panel__button--danger"
            data-action="source-delete"
            disabled={busy || !canChange}
            onClick={() => void prepareDelete()}
          >
            <Trash2 size={14} /> 删除
          </button>
          {unitId && (
            <button
              type="button"
              className="panel__button"
              disabled={busy || fullText === null}
              onClick={() => void runCheck(unitId, fullText ?? '')}
            >
              检查原字体
            </button>
          )}
          <button type="button" className="panel__button" onClick={() => setShowUnknown((v) => !v)}>
            未知字符
          </button>
        </div>
      )}
      {showUnknown && <UnknownCharsPanel {...props} source={source} />}
    </div>
  );
}
