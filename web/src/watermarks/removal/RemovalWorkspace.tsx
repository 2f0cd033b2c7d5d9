// Finding and removing watermarks: the engine analyses the chosen pages for marks, the user
// keeps some and chooses others (or has marks like a chosen sample found), the engine prepares
// the document without the chosen marks, which the page view shows, and the user applies it (a
// commit of the document) or drops it. Every step names the ids and revisions the step before
// it issued; the engine refuses a step whose revisions no longer hold.
import { useCallback, useEffect, useReducer, useRef, useState } from 'react';
import { readCommitReply } from '../../documents/replies';
import type {
  CommitReply,
  DocumentCaller,
  OpenDocument,
  SearchHit,
  ShownPreview,
} from '../../documents/types';
import { parsePageRange } from '../../shared/pageRange';
import { useCommandAction } from '../../panels/useCommandAction';
import { useLatest } from '../../panels/useLatest';
import { AiAssist, PLAN_PAGE_LIMIT } from '../ai/AiAssist';
import type { Advice, Judgment } from '../ai/aiReplies';
import { PreviewFooter } from '../shared/PreviewFooter';
import { readDone } from '../shared/readDone';
import {
  readAnalysisPage,
  readKeeps,
  readPreparedRemoval,
  readSeed,
  readSeedDraft,
  readSelection,
  readSimilarPage,
  type Candidate,
} from './removalReplies';
import { noRemoval, reduceRemoval, removable, sampleIds, toggledKeep } from './removalState';
import './removal.css';

export interface RemovalWorkspaceProps {
  doc: OpenDocument;
  call: DocumentCaller;
  currentPage: number;
  preview: ShownPreview | null;
  onPreview: (p: ShownPreview | null) => void;
  onCommitted: (r: CommitReply) => void;
  onHighlights: (h: SearchHit[]) => void;
  onGoToPage: (i: number) => void;
  onMessage: (text: string) => void;
  // Signs the user in when needed; false when the user did not.
  ensureSignedIn: () => Promise<boolean>;
}

const PAGE_LIMIT = 50;

type PageChoice = 'all' | 'current' | 'typed';

// The 0-based pages an analysis reads, or none when the typed list does not read.
function analysedPages(choice: PageChoice, typed: string, pageCount: number, current: number) {
  if (choice === 'current') return [current];
  if (choice === 'all') return Array.from({ length: pageCount }, (_, i) => i);
  const listed = parsePageRange(typed, pageCount);
  return listed === null ? null : [...new Set(listed)].map((page) => page - 1);
}

const KIND_TEXT: Readonly<Record<string, string>> = { text: '文字', image: '图片', path: '图形' };

function candidateText(candidate: Candidate): string {
  const kind = KIND_TEXT[candidate.kind] ?? '对象';
  const shown = candidate.contentPreview?.trim();
  return shown ? `${kind}“${shown}”` : kind;
}

const JUDGMENT_TEXT: Readonly<Record<Judgment, string>> = {
  watermark: 'AI：水印',
  not_watermark: 'AI：非水印',
  uncertain: 'AI：不确定',
};

function command(sessionId: string, request: Record<string, unknown>) {
  return { sessionId, request };
}

export function RemovalWorkspace(props: RemovalWorkspaceProps) {
  const { doc, call, preview, onPreview, onHighlights } = props;
  const { run, busy, error } = useCommandAction(call);
  const [state, dispatch] = useReducer(reduceRemoval, noRemoval);
  const [pageChoice, setPageChoice] = useState<PageChoice>('all');
  const [typed, setTyped] = useState('');
  const [mode, setMode] = useState<'exact' | 'dynamic'>('exact');
  const [analysing, setAnalysing] = useState(false);
  const { analysis, candidates, kept, chosen, draft, search, removal } = state;
  const [advice, setAdvice] = useState<Advice | null>(null);
  const onAdvice = useCallback((next: Advice | null) => setAdvice(next), []);
  const judgments = new Map(advice?.reviews.map((r) => [r.candidateId, r]) ?? []);

  // An analysis belongs to the revision it read: another revision starts over.
  useEffect(() => dispatch({ type: 'reset' }), [doc.sessionId, doc.revisionId]);

  // The removal stays only while the page view shows it.
  const shown = removal !== null && preview?.previewId === removal.previewId ? removal : null;
  useEffect(() => {
    if (removal && preview?.previewId !== removal.previewId)
      dispatch({ type: 'removal-prepared', removal: null });
  }, [removal, preview]);

  // The chosen marks are outlined on their pages, until a preview shows the pages without them.
  const previewShown = shown !== null;
  useEffect(() => {
    const byPage = new Map<number, SearchHit>();
    for (const c of previewShown ? [] : candidates) {
      if (!chosen.has(c.candidateId) || !c.bbox) continue;
      const hit = byPage.get(c.pageIndex) ?? { pageIndex: c.pageIndex, rects: [] };
      hit.rects.push(c.bbox);
      byPage.set(c.pageIndex, hit);
    }
    onHighlights([...byPage.values()]);
  }, [candidates, chosen, previewShown, onHighlights]);

  // Leaving drops the outlines and a removal still shown.
  const leaving = useLatest({ call, sessionId: doc.sessionId, shown, onPreview, onHighlights });
  useEffect(
    () => () => {
      const last = leaving.current;
      last.onHighlights([]);
      if (!last.shown) return;
      last.onPreview(null);
      last
        .call(
          'editor_watermark_command',
          readDone,
          command(last.sessionId, {
            action: 'discard-removal',
            previewId: last.shown.previewId,
          }),
        )
        .catch(() => undefined);
    },
    [leaving],
  );

  const pages = analysedPages(pageChoice, typed, doc.pageCount, props.currentPage);
  const sessionId = doc.sessionId;

  const analyse = async () => {
    if (!pages || pages.length === 0) return;
    setAnalysing(true);
    const page = await run(
      'editor_watermark_command',
      readAnalysisPage,
      command(sessionId, { action: 'analyze', pages, revision: doc.revisionId }),
    );
    setAnalysing(false);
    if (page) dispatch({ type: 'analysed', page });
  };

  const stopAnalysis = () => {
    call('editor_watermark_command', readDone, command(sessionId, { action: 'cancel' })).catch(
      () => undefined,
    );
  };

  const loadMore = async () => {
    if (!analysis || analysis.nextOffset === null) return;
    const page = await run(
      'editor_watermark_command',
      readAnalysisPage,
      command(sessionId, {
        action: 'result',
        analysisId: analysis.analysisId,
        offset: analysis.nextOffset,
        limit: PAGE_LIMIT,
      }),
    );
    if (page) dispatch({ type: 'more-analysed', page });
  };

  const keep = async (candidateId: string) => {
    if (!analysis) return;
    const next = toggledKeep(state, candidateId);
    const revision = await run(
      'editor_watermark_command',
      readKeeps,
      command(sessionId, {
        action: 'keeps',
        analysisId: analysis.analysisId,
        candidateIds: [...next],
        protectionRevision: analysis.protectionRevision,
        // The keep state of every candidate read so far is this workspace's to say.
        managedCandidateIds: candidates.map((c) => c.candidateId),
      }),
    );
    if (revision !== undefined)
      dispatch({ type: 'kept', kept: next, protectionRevision: revision });
  };

  const prepareSample = async () => {
    if (!analysis) return;
    const draftRead = await run(
      'editor_watermark_command',
      readSeedDraft,
      command(sessionId, {
        action: 'seed-prepare',
        mode,
        analysisId: analysis.analysisId,
        candidateIds: sampleIds(state),
      }),
    );
    if (draftRead) dispatch({ type: 'drafted', draft: draftRead });
  };

  const findSimilar = async () => {
    if (!analysis || !draft) return;
    const seed = await run(
      'editor_watermark_command',
      readSeed,
      command(sessionId, {
        action: 'seed-confirm',
        draftId: draft.draftId,
        draftRevision: draft.draftRevision,
      }),
    );
    if (!seed) return;
    const found = await run(
      'editor_watermark_command',
      readSimilarPage,
      command(sessionId, {
        action: 'find-similar',
        analysisId: analysis.analysisId,
        seedId: seed.seedId,
        seedRevision: seed.seedRevision,
      }),
    );
    if (found) dispatch({ type: 'searched', page: found });
  };

  const loadMoreSimilar = async () => {
    if (!search || search.nextOffset === null) return;
    const page = await run(
      'editor_watermark_command',
      readSimilarPage,
      command(sessionId, {
        action: 'similar-result',
        searchId: search.searchId,
        offset: search.nextOffset,
        limit: PAGE_LIMIT,
      }),
    );
    if (page) dispatch({ type: 'more-searched', page });
  };

  const prepareRemoval = async () => {
    if (!analysis || chosen.size === 0) return;
    const request: Record<string, unknown> = {
      action: 'selection-confirm',
      analysisId: analysis.analysisId,
      candidateIds: [...chosen],
      protectionRevision: analysis.protectionRevision,
    };
    if (search) request.searchId = search.searchId;
    const selection = await run(
      'editor_watermark_command',
      readSelection,
      command(sessionId, request),
    );
    if (!selection) return;
    const prepared = await run(
      'editor_watermark_command',
      readPreparedRemoval,
      command(sessionId, { action: 'prepare-removal', selectionId: selection.selectionId }),
    );
    if (!prepared) return;
    dispatch({ type: 'removal-prepared', removal: prepared });
    const candidate: ShownPreview = { previewId: prepared.previewId, kind: 'watermark-removal' };
    if (prepared.fileSize !== null) candidate.fileSize = prepared.fileSize;
    onPreview(candidate);
  };

  const discard = () => {
    if (!shown) return;
    onPreview(null);
    void run(
      'editor_watermark_command',
      readDone,
      command(sessionId, { action: 'discard-removal', previewId: shown.previewId }),
    );
  };

  const committing = useRef(false);
  const apply = async () => {
    if (!shown || committing.current) return;
    committing.current = true;
    const reply = await run(
      'editor_watermark_command',
      readCommitReply,
      command(sessionId, {
        action: 'commit',
        previewId: shown.previewId,
        confirmationToken: shown.confirmationToken,
      }),
    );
    committing.current = false;
    if (!reply) return;
    props.onCommitted(reply);
    props.onMessage(`已去除 ${shown.targetCount ?? chosen.size} 处水印。`);
  };

  const removableCount = candidates.filter((c) => removable(state, c)).length;
  const samples = sampleIds(state);
  const locked = busy || shown !== null;
  return (
    <div className="wm-tool" data-watermark-removal>
      <div className="wm-body">
        <section className="wm-section">
          <div className="wm-row">
            <span className="wm-label">分析</span>
            <div className="wm-control">
              <select
                className="wm-select"
                aria-label="分析的页面"
                value={pageChoice}
                disabled={locked}
                onChange={(e) => setPageChoice(e.target.value as PageChoice)}
              >
                <option value="all">全部页面</option>
                <option value="current">当前页</option>
                <option value="typed">指定页面</option>
              </select>
              {analysing ? (
                <button
                  type="button"
                  className="button"
                  data-action="removal-stop"
                  onClick={stopAnalysis}
                >
                  停止
                </button>
              ) : (
                <button
                  type="button"
                  className="button primary"
                  data-action="removal-analyse"
                  disabled={locked || !pages || pages.length === 0}
                  onClick={() => void analyse()}
                >
                  {analysis ? '重新分析' : '开始分析'}
                </button>
              )}
            </div>
          </div>
          {pageChoice === 'typed' && (
            <div className="wm-row">
              <span className="wm-label" />
              <div className="wm-control">
                <input
                  type="text"
                  className="wm-text"
                  aria-label="指定分析的页面"
                  placeholder="例如 1-3, 5"
                  value={typed}
                  disabled={locked}
                  onChange={(e) => setTyped(e.target.value)}
                />
              </div>
            </div>
          )}
          {analysing && <p className="wm-note">正在分析页面中的水印…</p>}
          {!analysing && !analysis && (
            <p className="wm-note">先分析页面，找出其中的水印，再选择要去除的水印。</p>
          )}
        </section>
        {analysis && (
          <section className="wm-section" data-removal-total={analysis.total}>
            <div className="removal-summary">
              <span>
                {analysis.total === 0 ? '没有发现水印。' : `发现 ${analysis.total} 处可能的水印`}
              </span>
              {removableCount > 0 && (
                <button
                  type="button"
                  className="removal-link"
                  data-action="removal-choose-all"
                  disabled={locked}
                  onClick={() => dispatch({ type: 'all-chosen', on: chosen.size < removableCount })}
                >
                  {chosen.size < removableCount ? '全选' : '全不选'}
                </button>
              )}
            </div>
            {!analysis.coverage.complete && (
              <p className="wm-note warn">
                部分页面未能分析
                {analysis.coverage.failedPages.length > 0 &&
                  `（第 ${analysis.coverage.failedPages.map((p) => p + 1).join('、')} 页）`}
                ，这些页面上的水印不会被去除。
              </p>
            )}
            <ul className="removal-list">
              {candidates.map((c) => {
                const isKept = kept.has(c.candidateId);
                const isChosen = chosen.has(c.candidateId);
                const review = judgments.get(c.candidateId);
                return (
                  <li
                    key={c.candidateId}
                    className={isChosen ? 'removal-item chosen' : 'removal-item'}
                    data-candidate={c.candidateId}
                  >
                    <input
                      type="checkbox"
                      aria-label={`去除第 ${c.pageIndex + 1} 页的${candidateText(c)}`}
                      checked={isChosen}
                      disabled={locked || !removable(state, c)}
                      onChange={() =>
                        dispatch({ type: 'choice-toggled', candidateId: c.candidateId })
                      }
                    />
                    <button
                      type="button"
                      className="removal-item-text"
                      title={candidateText(c)}
                      onClick={() => props.onGoToPage(c.pageIndex)}
                    >
                      <span className="removal-item-page">第 {c.pageIndex + 1} 页</span>
                      {candidateText(c)}
                    </button>
                    {review && (
                      <span
                        className={`removal-judgment ${review.judgment}`}
                        data-ai-judgment={review.judgment}
                        title={review.reason}
                      >
                        {JUDGMENT_TEXT[review.judgment]}
                      </span>
                    )}
                    {c.removalBlocked && !isKept ? (
                      <span className="removal-badge">受保护</span>
                    ) : (
                      <button
                        type="button"
                        className={isKept ? 'removal-keep active' : 'removal-keep'}
                        aria-pressed={isKept}
                        data-action="removal-keep"
                        disabled={locked}
                        onClick={() => void keep(c.candidateId)}
                      >
                        {isKept ? '已保留' : '保留'}
                      </button>
                    )}
                  </li>
                );
              })}
            </ul>
            {analysis.nextOffset !== null && (
              <button
                type="button"
                className="button"
                data-action="removal-more"
                disabled={locked}
                onClick={() => void loadMore()}
              >
                显示更多
              </button>
            )}
          </section>
        )}
        {analysis && analysis.total > 0 && (
          <section className="wm-section">
            <div className="wm-row">
              <span className="wm-label">相似</span>
              <div className="wm-control">
                <select
                  className="wm-select"
                  aria-label="相似的判断方式"
                  value={mode}
                  disabled={locked || draft !== null}
                  onChange={(e) => setMode(e.target.value as 'exact' | 'dynamic')}
                >
                  <option value="exact">内容相同</option>
                  <option value="dynamic">内容可变</option>
                </select>
                <button
                  type="button"
                  className="button"
                  data-action="removal-sample"
                  disabled={locked || samples.length === 0 || draft !== null}
                  onClick={() => void prepareSample()}
                >
                  以所选为样本
                </button>
              </div>
            </div>
            {draft && (
              <div className="removal-draft" data-removal-draft={draft.draftId}>
                <p className="wm-note">
                  样本由 {draft.sourceCount ?? draft.members.length} 个对象组成
                  {draft.members.some((m) => m.text) &&
                    `：${draft.members
                      .flatMap((m) => (m.text ? [`“${m.text}”`] : []))
                      .slice(0, 3)
                      .join('、')}`}
                </p>
                <div className="wm-actions">
                  <button
                    type="button"
                    className="button"
                    data-action="removal-sample-drop"
                    disabled={busy}
                    onClick={() => dispatch({ type: 'drafted', draft: null })}
                  >
                    取消
                  </button>
                  <button
                    type="button"
                    className="button primary"
                    data-action="removal-find-similar"
                    disabled={busy}
                    onClick={() => void findSimilar()}
                  >
                    确认并查找相似
                  </button>
                </div>
              </div>
            )}
            {search && (
              <p className="wm-note" data-removal-similar={search.total}>
                找到 {search.total} 处相似的水印，已选中其中可去除的。
                {search.nextOffset !== null && (
                  <button
                    type="button"
                    className="removal-link"
                    data-action="removal-more-similar"
                    disabled={locked}
                    onClick={() => void loadMoreSimilar()}
                  >
                    显示更多
                  </button>
                )}
              </p>
            )}
          </section>
        )}
        {analysis && analysis.total > 0 && (
          <AiAssist
            sessionId={sessionId}
            call={call}
            analysis={analysis}
            pages={[...new Set(candidates.map((c) => c.pageIndex))]
              .sort((a, b) => a - b)
              .slice(0, PLAN_PAGE_LIMIT)}
            locked={locked}
            ensureSignedIn={props.ensureSignedIn}
            onAdvice={onAdvice}
            onChoose={(ids) => dispatch({ type: 'chosen', candidateIds: ids })}
          />
        )}
      </div>
      <PreviewFooter
        tool="removal"
        error={error}
        shown={
          shown && {
            previewId: shown.previewId,
            text: `页面中显示的是去除 ${shown.targetCount ?? chosen.size} 处水印后的预览${
              shown.verificationStatus === 'pass_with_warning' ? '，检查发现以下问题：' : '。'
            }`,
            warnings: shown.issues,
          }
        }
        busy={busy}
        previewAction="removal-prepare"
        previewLabel={chosen.size > 0 ? `预览去除（${chosen.size} 处）` : '预览去除'}
        previewDisabled={locked || chosen.size === 0}
        onPreview={() => void prepareRemoval()}
        onApply={() => void apply()}
        onDiscard={discard}
      />
    </div>
  );
}
