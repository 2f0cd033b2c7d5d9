// The text sources of the current page: their listing, one source's detail with its place on the
// page, its deletion after the user saw what it reaches, whether it can be written again in its
// own font, its unknown characters; and the page's images as assets of the library.
import { useEffect, useState } from 'react';
import { Image, RefreshCw, Trash2 } from 'lucide-react';
import { errorMessage } from '../errors/messages';
import { outcomeOf } from './callOutcome';
import { imagesOfPage, readImageAsset, type ImageAsset, type PageImage } from './pageImages';
import type { PagePanelProps } from './panelProps';
import {
  appendDetail,
  impactText,
  preparationLive,
  readCommitReply,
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
import { UnknownCharsPanel } from './UnknownCharsPanel';
import { useLatest } from './useLatest';
import { useOwnedHighlights } from './useOwnedOutput';
import { useSourceListing } from './useSourceListing';
import './panels.css';

export type SourcesPanelProps = PagePanelProps;

export function SourcesPanel(outer: SourcesPanelProps) {
  const highlights = useOwnedHighlights(outer.onHighlights);
  const props = { ...outer, onHighlights: highlights.show };
  const { doc, call, pageIndex, onGoToPage } = props;
  const { listing, loading, error, loadMore, reload } = useSourceListing(doc, call, pageIndex);
  const [selected, setSelected] = useState<SourceItem | null>(null);
  useEffect(() => {
    setSelected(null);
    highlights.clear();
  }, [listing?.revision, doc.revisionId, pageIndex, highlights]);

  function select(item: SourceItem) {
    setSelected(item);
    onGoToPage(pageIndex);
  }

  return (
    <section className="panel sources-panel" aria-label="文本源">
      <div className="panel__header">
        <h3 className="panel__title">第 {pageIndex + 1} 页的文本源</h3>
        <button type="button" className="panel__icon-button" title="刷新" onClick={reload}>
          <RefreshCw size={14} />
        </button>
      </div>
      {error != null && <p className="panel__error">{errorMessage(error)}</p>}
      {listing && (
        <p className="panel__muted">
          共 {listing.total} 个，已显示 {listing.items.length} 个
        </p>
      )}
      <ul className="sources-panel__list">
        {listing?.items.map((item) => (
          <li key={item.sourceId}>
            <button
              type="button"
              data-source-id={item.sourceId}
              className={
                selected?.sourceId === item.sourceId
                  ? 'sources-panel__item sources-panel__item--selected'
                  : 'sources-panel__item'
              }
              onClick={() => select(item)}
            >
              <span className="sources-panel__text">
                {item.textPreview || '（无文本）'}
                {item.textTruncated && '…'}
              </span>
              <span className="panel__muted">
                {stateLabel('decoding', item.decoding)} ·{' '}
                {stateLabel('paintIntent', item.paintIntent)}
                {item.readOnly && ' · 只读'}
              </span>
            </button>
            {selected?.sourceId === item.sourceId && (
              <SourceDetailView
                key={`${listing.revision}/${item.sourceId}`}
                {...props}
                item={item}
                source={{ pageIndex, sourceId: item.sourceId, revision: listing.revision }}
                onDeleted={() => setSelected(null)}
              />
            )}
          </li>
        ))}
      </ul>
      {loading && <p className="panel__note">正在读取…</p>}
      {listing && listing.items.length === 0 && !loading && (
        <p className="panel__note">此页没有文本源。</p>
      )}
      {listing?.nextOffset != null && !loading && (
        <button type="button" className="panel__button" onClick={loadMore}>
          加载更多
        </button>
      )}
      <PageImages {...props} />
    </section>
  );
}

interface DetailProps extends PagePanelProps {
  item: SourceItem;
  source: SourceRef;
  onDeleted(): void;
}

function SourceDetailView(props: DetailProps) {
  const { doc, call, item, source, onHighlights, onCommitted, onDeleted } = props;
  const caller = useLatest(call);
  const [detail, setDetail] = useState<SourceDetail | null>(null);
  const [error, setError] = useState<unknown>(null);
  const [busy, setBusy] = useState(false);
  const [prepared, setPrepared] = useState<{ p: DeletePreparation; at: number } | null>(null);
  const [check, setCheck] = useState<SourceCheck | null>(null);
  const [showUnknown, setShowUnknown] = useState(false);
  const [expired, setExpired] = useState(false);

  async function readSlice(offset: number, shown: SourceDetail | null) {
    const o = await outcomeOf(
      caller.current<unknown>('editor_source_detail', {
        sessionId: doc.sessionId,
        page: source.pageIndex,
        sourceId: source.sourceId,
        revision: source.revision,
        offset,
      }),
    );
    if (o === null) return;
    if (!o.ok) return setError(o.error);
    const slice = readDetail(o.value);
    if (!slice) return setError('source_detail_response_invalid');
    const next = shown ? appendDetail(shown, slice) : slice;
    setDetail(next);
    if (shown) return;
    onHighlights(next.place ? [{ pageIndex: source.pageIndex, rects: [next.place] }] : []);
  }

  // The view is keyed by listing revision and source: it reads its source once, when shown.
  useEffect(() => {
    void readSlice(0, null);
  }, []);

  async function prepareDelete() {
    setExpired(false);
    setBusy(true);
    setError(null);
    const o = await outcomeOf(
      caller.current<unknown>('editor_source_delete_prepare', {
        sessionId: doc.sessionId,
        page: source.pageIndex,
        sourceId: source.sourceId,
        revision: source.revision,
      }),
    );
    setBusy(false);
    if (o === null) return;
    if (!o.ok) return setError(o.error);
    const p = readPreparation(o.value);
    if (!p) return setError('source_delete_response_invalid');
    setPrepared({ p, at: Date.now() });
  }

  async function confirmDelete() {
    if (!prepared) return;
    if (!preparationLive(prepared.p, prepared.at, Date.now())) {
      setPrepared(null);
      return setExpired(true);
    }
    setBusy(true);
    setError(null);
    const o = await outcomeOf(
      caller.current<unknown>('editor_source_delete_commit', {
        sessionId: doc.sessionId,
        confirmationId: prepared.p.confirmationId,
        confirmed: true,
      }),
    );
    setBusy(false);
    setPrepared(null);
    if (o === null) return;
    if (!o.ok) return setError(o.error);
    const reply = readCommitReply(o.value);
    if (!reply) return setError('source_delete_response_invalid');
    onHighlights([]);
    onDeleted();
    onCommitted(reply);
  }

  async function runCheck(unitId: string, text: string) {
    setBusy(true);
    setError(null);
    const o = await outcomeOf(
      caller.current<unknown>('editor_source_text_check', {
        sessionId: doc.sessionId,
        request: sourceCheckRequest(doc.revisionId, unitId, text),
      }),
    );
    setBusy(false);
    if (o === null) return;
    if (!o.ok) return setError(o.error);
    setCheck(readSourceCheck(o.value));
  }

  // The check rewrites the unit with the text it holds, so it waits until all of it is read.
  const fullText = detail && detail.nextOffset === null ? detail.text : null;
  const canChange = !item.readOnly && !(detail?.readOnly ?? false);

  return (
    <div className="sources-panel__detail" data-source-detail={source.sourceId}>
      {error != null && <p className="panel__error">{errorMessage(error)}</p>}
      {expired && <p className="panel__error">删除确认已过期，请重新删除。</p>}
      <div className="sources-panel__full-text">
        {detail ? (detail.text ?? '（无法读取文本）') : '正在读取…'}
      </div>
      {detail?.nextOffset != null && (
        <button
          type="button"
          className="panel__button"
          onClick={() => void readSlice(detail.nextOffset!, detail)}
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
        {!detail?.place && detail && (
          <>
            <dt>页面位置</dt>
            <dd>无法定位</dd>
          </>
        )}
      </dl>
      {check && (
        <div className={check.ready ? 'panel__note' : 'panel__error'}>
          {check.ready
            ? '可以用原字体重写此文本。'
            : `不能用原字体重写：${check.message || check.reasonCode}`}
          {check.missingCharacters.length > 0 && (
            <div>缺少字符：{check.missingCharacters.join(' ')}</div>
          )}
        </div>
      )}
      {prepared ? (
        <div className="sources-panel__confirm" role="alertdialog" aria-label="确认删除">
          <p>{impactText(prepared.p)}</p>
          <blockquote>
            {prepared.p.textPreview}
            {prepared.p.textTruncated && '…'}
          </blockquote>
          <p className="panel__muted">共 {prepared.p.textLength} 个字符</p>
          {prepared.p.warnings.length > 0 && (
            <ul className="panel__issues">
              {prepared.p.warnings.map((w) => (
                <li key={w}>{w}</li>
              ))}
            </ul>
          )}
          <div className="panel__actions">
            <button
              type="button"
              className="panel__button panel__button--danger"
              data-action="source-delete-confirm"
              disabled={busy}
              onClick={() => void confirmDelete()}
            >
              确认删除
            </button>
            <button
              type="button"
              className="panel__button"
              disabled={busy}
              onClick={() => setPrepared(null)}
            >
              取消
            </button>
          </div>
        </div>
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
          {item.editableUnitId && (
            <button
              type="button"
              className="panel__button"
              disabled={busy || fullText === null}
              onClick={() => void runCheck(item.editableUnitId!, fullText ?? '')}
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

function PageImages({ doc, call, pageIndex, onHighlights }: PagePanelProps) {
  const caller = useLatest(call);
  const [images, setImages] = useState<PageImage[]>([]);
  const [assets, setAssets] = useState<Record<string, ImageAsset>>({});
  const [error, setError] = useState<unknown>(null);

  useEffect(() => {
    let live = true;
    setImages([]);
    setAssets({});
    const args = { sessionId: doc.sessionId, page: pageIndex };
    void outcomeOf(caller.current<unknown>('editor_page', args)).then((o) => {
      if (!live || o === null) return;
      if (!o.ok) setError(o.error);
      else setImages(imagesOfPage(o.value));
    });
    return () => {
      live = false;
    };
  }, [caller, doc.sessionId, doc.revisionId, pageIndex]);

  async function extract(image: PageImage) {
    setError(null);
    const o = await outcomeOf(
      caller.current<unknown>('editor_source_image_asset', {
        sessionId: doc.sessionId,
        elementId: image.elementId,
      }),
    );
    if (o === null) return;
    if (!o.ok) return setError(o.error);
    const asset = readImageAsset(o.value);
    if (!asset) return setError('editor_source_image_response_invalid');
    setAssets((known) => ({ ...known, [image.elementId]: asset }));
  }

  if (images.length === 0 && error == null) return null;
  return (
    <div className="sources-panel__images">
      <h4 className="panel__subtitle">图片</h4>
      {error != null && <p className="panel__error">{errorMessage(error)}</p>}
      <ul className="sources-panel__list">
        {images.map((image, i) => {
          const asset = assets[image.elementId];
          return (
            <li key={image.elementId} className="sources-panel__image">
              <button
                type="button"
                className="panel__row-button"
                onClick={() => onHighlights(image.rect ? [{ pageIndex, rects: [image.rect] }] : [])}
              >
                <Image size={14} /> 图片 {i + 1}
                {image.pixelWidth !== null && (
                  <span className="panel__muted">
                    {' '}
                    {image.pixelWidth} × {image.pixelHeight} 像素
                  </span>
                )}
              </button>
              {asset ? (
                <span className="panel__muted">
                  已加入图片库（{asset.width} × {asset.height}）
                </span>
              ) : (
                <button type="button" className="panel__button" onClick={() => void extract(image)}>
                  加入图片库
                </button>
              )}
            </li>
          );
        })}
      </ul>
    </div>
  );
}
