// Adding a watermark: its settings, the pages it goes on and the stored templates, then a preview
// the page view shows in place of the document, applied (committed as an edit of the document) or
// dropped as every other edit is; the watermark previewed is kept as a draft until it is applied
// or let go. Settings that close without adding a watermark cancel the previews they made.
import { useCallback, useEffect, useRef, useState } from 'react';
import { baseName } from '../shared/baseName';
import { chooseImageFile } from '../bridge/fileDialogs';
import { readId, readRecord, type ReplyReader } from '../bridge/replyReader';
import { issueText, readCommitReply, readPreviewReply } from '../documents/replies';
import type { FontAsset } from '../documents/fontAssets';
import type { CommitReply, DocumentCaller, OpenDocument, ShownPreview } from '../documents/types';
import { dropDraft, keepDraft, type DraftPlace } from '../drafts/draftMirror';
import { useCommandAction } from '../panels/useCommandAction';
import { useLatest } from '../panels/useLatest';
import {
  additionArgs,
  newGroupId,
  readWatermarkPages,
  readWatermarkTemplates,
  type WatermarkTemplate,
} from './watermarkAddition';
import { watermarkDraft } from './watermarkDrafts';
import {
  additionPreviewArgs,
  chosenPageIds,
  imageStyle,
  startingStyle,
  styleProblem,
  type WatermarkPage,
  type WatermarkPageChoice,
  type WatermarkStyle,
} from './watermarkStyle';
import { PreviewFooter } from './shared/PreviewFooter';
import { readDone } from './shared/readDone';
import { WatermarkStyleFields } from './WatermarkStyleFields';

export interface WatermarkAdditionProps {
  doc: OpenDocument;
  call: DocumentCaller;
  fonts: readonly FontAsset[];
  currentPage: number;
  // The candidate the page view shows now, whoever made it.
  preview: ShownPreview | null;
  onPreview: (p: ShownPreview | null) => void;
  onCommitted: (r: CommitReply) => void;
  onMessage: (text: string) => void;
  onDone: () => void;
}

const readImportedImage: ReplyReader<string> = (reply) =>
  readId(readRecord(reply)?.assetId) ?? undefined;

const PAGE_CHOICES: readonly (readonly [WatermarkPageChoice, string])[] = [
  ['all', '全部页面'],
  ['current', '当前页'],
  ['odd', '奇数页'],
  ['even', '偶数页'],
  ['typed', '指定页面'],
];

interface Pending {
  previewId: string;
  warnings: string[];
  draft: DraftPlace;
}

export function WatermarkAddition(props: WatermarkAdditionProps) {
  const { doc, call, preview, onPreview, currentPage } = props;
  const { run, busy, error } = useCommandAction(call);
  const [groupId] = useState(newGroupId);
  const [pages, setPages] = useState<WatermarkPage[] | null>(null);
  const [templates, setTemplates] = useState<WatermarkTemplate[]>([]);
  const [style, setStyle] = useState<WatermarkStyle>(() => startingStyle());
  const [pageChoice, setPageChoice] = useState<WatermarkPageChoice>('all');
  const [typed, setTyped] = useState('');
  const [template, setTemplate] = useState<WatermarkTemplate | null>(null);
  const [templateName, setTemplateName] = useState('');
  const [imageName, setImageName] = useState<string | null>(null);
  const [imageBusy, setImageBusy] = useState(false);
  const [pending, setPending] = useState<Pending | null>(null);
  const committed = useRef(false);

  const listTemplates = useCallback(async () => {
    const read = await run(
      'editor_watermark_addition',
      readWatermarkTemplates,
      additionArgs(doc.sessionId, 'templates', doc.revisionId),
    );
    if (read) setTemplates(read);
  }, [run, doc.sessionId, doc.revisionId]);

  // The pages and the templates, asked together when the settings open and for every revision
  // the document moves to while they are open.
  useEffect(() => {
    let live = true;
    setPages(null);
    void run(
      'editor_watermark_addition',
      readWatermarkPages,
      additionArgs(doc.sessionId, 'capabilities', doc.revisionId),
    ).then((read) => {
      if (live) setPages(read ?? []);
    });
    void listTemplates();
    return () => {
      live = false;
    };
  }, [run, listTemplates, doc.sessionId, doc.revisionId]);

  // The preview stays only while the page view shows it.
  const shown = pending !== null && preview?.previewId === pending.previewId ? pending : null;
  const dropPreview = () => {
    if (shown) onPreview(null);
    setPending(null);
  };

  // Settings that close without a watermark added cancel the group's previews; the answer and
  // any failure are of no use to anyone then.
  const leaving = useLatest({
    call,
    sessionId: doc.sessionId,
    revisionId: doc.revisionId,
    shown,
    onPreview,
  });
  useEffect(
    () => () => {
      if (committed.current) return;
      const last = leaving.current;
      if (last.shown) last.onPreview(null);
      last
        .call(
          'editor_watermark_addition',
          readDone,
          additionArgs(last.sessionId, 'cancel', last.revisionId, { groupId }),
        )
        .catch(() => undefined);
    },
    [leaving, groupId],
  );

  const change = (next: Partial<WatermarkStyle>) => {
    dropPreview();
    setStyle((s) => ({ ...s, ...next }));
  };
  const choosePages = (choice: WatermarkPageChoice, text = typed) => {
    dropPreview();
    setPageChoice(choice);
    setTyped(text);
  };

  const pickImage = async () => {
    const path = await chooseImageFile('选择水印图片');
    if (path === null) return;
    setImageBusy(true);
    const assetId = await run('editor_import_image_file', readImportedImage, { imagePath: path });
    setImageBusy(false);
    if (assetId === undefined) return;
    const width = pages?.find((p) => p.page === currentPage + 1)?.width ?? null;
    dropPreview();
    setStyle((s) => imageStyle(s, assetId, width));
    setImageName(baseName(path));
  };

  const chosen = pages ? chosenPageIds(pageChoice, typed, pages, currentPage) : null;
  const problem = styleProblem(style);

  const makePreview = async () => {
    if (!chosen || !('pageIds' in chosen) || problem) return;
    const made = await run(
      'editor_text_preview',
      readPreviewReply,
      additionPreviewArgs(doc.sessionId, doc.revisionId, groupId, chosen.pageIds, style),
    );
    if (!made) return;
    const candidate: ShownPreview = { previewId: made.previewId, kind: 'watermark' };
    if (made.fileSize !== undefined) candidate.fileSize = made.fileSize;
    const draft = watermarkDraft(style, pageChoice, typed, currentPage, imageName, Date.now());
    setPending({
      previewId: made.previewId,
      warnings: made.issues.map(issueText).filter((text) => text !== ''),
      draft: keepDraft(doc, draft),
    });
    onPreview(candidate);
  };

  const apply = async () => {
    if (!shown) return;
    const request: Record<string, unknown> = { previewId: shown.previewId };
    // Applying a preview whose warnings are shown is the user's confirmation of them.
    if (shown.warnings.length > 0) request.acceptWarnings = true;
    const reply = await run('editor_text_commit', readCommitReply, {
      sessionId: doc.sessionId,
      request,
    });
    if (!reply) return;
    committed.current = true;
    dropDraft(shown.draft);
    setPending(null);
    props.onCommitted(reply);
    props.onMessage('已添加水印。');
    props.onDone();
  };

  const chooseTemplate = (id: string) => {
    const found = templates.find((t) => t.id === id) ?? null;
    setTemplate(found);
    if (!found) return;
    dropPreview();
    setStyle(found.style);
    setTemplateName(found.name);
    setImageName(null);
  };

  const saveTemplate = async () => {
    const name = templateName.trim();
    if (name === '') return;
    // Saving under the chosen template's name writes over it; another name makes a new one.
    const over = template?.name === name ? template : null;
    const fields: Record<string, unknown> = { name, style };
    if (over) Object.assign(fields, { templateId: over.id, templateVersion: over.version });
    const done = await run(
      'editor_watermark_addition',
      readDone,
      additionArgs(doc.sessionId, 'save-template', doc.revisionId, fields),
    );
    if (!done) return;
    props.onMessage(`已保存水印模板“${name}”。`);
    await listTemplates();
  };

  const deleteTemplate = async () => {
    if (!template) return;
    const done = await run(
      'editor_watermark_addition',
      readDone,
      additionArgs(doc.sessionId, 'delete-template', doc.revisionId, {
        templateId: template.id,
        templateVersion: template.version,
      }),
    );
    if (!done) return;
    setTemplate(null);
    await listTemplates();
  };

  const locked = busy || shown !== null;
  return (
    <div className="wm-tool" data-watermark-addition>
      <div className="wm-body">
        <section className="wm-section">
          <div className="wm-row">
            <span className="wm-label">模板</span>
            <div className="wm-control">
              <select
                className="wm-select"
                aria-label="水印模板"
                data-wm-field="template"
                value={template?.id ?? ''}
                disabled={locked}
                onChange={(e) => chooseTemplate(e.target.value)}
              >
                <option value="">不使用模板</option>
                {templates.map((t) => (
                  <option key={t.id} value={t.id}>
                    {t.name || '未命名模板'}
                  </option>
                ))}
              </select>
              <button
                type="button"
                className="button"
                data-action="watermark-template-delete"
                disabled={locked || !template}
                onClick={() => void deleteTemplate()}
              >
                删除
              </button>
            </div>
          </div>
          <div className="wm-row">
            <span className="wm-label">存为模板</span>
            <div className="wm-control">
              <input
                type="text"
                className="wm-text"
                aria-label="模板名称"
                placeholder="模板名称"
                maxLength={60}
                value={templateName}
                disabled={busy}
                onChange={(e) => setTemplateName(e.target.value)}
              />
              <button
                type="button"
                className="button"
                data-action="watermark-template-save"
                disabled={busy || problem !== null || templateName.trim() === ''}
                onClick={() => void saveTemplate()}
              >
                保存
              </button>
            </div>
          </div>
        </section>
        <section className="wm-section">
          <WatermarkStyleFields
            style={style}
            fonts={props.fonts}
            imageName={imageName}
            imageBusy={imageBusy}
            disabled={busy}
            onChange={change}
            onPickImage={() => void pickImage()}
          />
        </section>
        <section className="wm-section">
          <div className="wm-row">
            <span className="wm-label">页面</span>
            <div className="wm-control">
              <select
                className="wm-select"
                aria-label="添加水印的页面"
                data-wm-field="pages"
                value={pageChoice}
                disabled={busy}
                onChange={(e) => choosePages(e.target.value as WatermarkPageChoice)}
              >
                {PAGE_CHOICES.map(([value, label]) => (
                  <option key={value} value={value}>
                    {label}
                  </option>
                ))}
              </select>
            </div>
          </div>
          {pageChoice === 'typed' && (
            <div className="wm-row">
              <span className="wm-label" />
              <div className="wm-control">
                <input
                  type="text"
                  className="wm-text"
                  aria-label="指定页面"
                  placeholder="例如 1-3, 5"
                  value={typed}
                  disabled={busy}
                  onChange={(e) => choosePages('typed', e.target.value)}
                />
              </div>
            </div>
          )}
          {pages === null && <p className="wm-note">正在读取页面…</p>}
          {chosen && 'problem' in chosen && (pageChoice !== 'typed' || typed.trim() !== '') && (
            <p className="wm-note error">{chosen.problem}</p>
          )}
          {problem && <p className="wm-note error">{problem}</p>}
        </section>
      </div>
      <PreviewFooter
        tool="watermark"
        error={error}
        shown={
          shown && {
            previewId: shown.previewId,
            text: '页面中显示的是添加水印后的预览。',
            warnings: shown.warnings,
          }
        }
        busy={busy}
        previewAction="watermark-preview"
        previewLabel="预览"
        previewDisabled={busy || !chosen || !('pageIds' in chosen) || problem !== null}
        onPreview={() => void makePreview()}
        onApply={() => void apply()}
        onDiscard={() => {
          if (shown) dropDraft(shown.draft);
          dropPreview();
        }}
      />
    </div>
  );
}
