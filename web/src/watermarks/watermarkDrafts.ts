// A watermark about to be added, as a draft: its style and the pages it goes on as the settings
// chose them ("current" meaning the page the draft is on), so that restoring it finds those pages
// on the document as it stands. The watermark settings have one preview at a time, so the draft
// has one id per revision. An image watermark names its library image.
import type { DraftCandidateOrProblem } from '../drafts/draftCandidate';
import type { WatermarkDraft } from '../drafts/draftKinds';
import type { OpenDocument } from '../documents/types';
import { additionArgs } from './watermarkAddition';
import {
  additionPreviewArgs,
  chosenPageIds,
  readWatermarkStyle,
  styleProblem,
  type WatermarkPage,
  type WatermarkPageChoice,
  type WatermarkStyle,
} from './watermarkStyle';

export const WATERMARK_DRAFT_ID = 'watermark';

export function watermarkDraft(
  style: WatermarkStyle,
  pageChoice: WatermarkPageChoice,
  typed: string,
  currentPage: number,
  imageName: string | null,
  now: number,
): WatermarkDraft {
  const image = style.kind === 'image' && style.asset_id !== null;
  const name = imageName ?? '水印图片';
  return {
    kind: 'watermark',
    id: WATERMARK_DRAFT_ID,
    pageIndex: currentPage,
    label: image ? `添加图片水印“${name}”` : `添加水印“${style.text}”`,
    updatedAt: now,
    images: image && style.asset_id !== null ? [{ assetId: style.asset_id, name }] : [],
    style: { ...style },
    pageChoice,
    typed,
  };
}

// The candidate of the draft on the document's pages (as "capabilities" names them), in the
// preview group `groupId`, which is let go again when the restored candidate is.
export function watermarkDraftCandidate(
  draft: WatermarkDraft,
  doc: OpenDocument,
  pages: readonly WatermarkPage[],
  groupId: string,
): DraftCandidateOrProblem {
  const style = readWatermarkStyle(draft.style);
  if (!style) return { problem: '水印的设置已无法读取，无法恢复。' };
  const problem = styleProblem(style);
  if (problem) return { problem };
  const chosen = chosenPageIds(draft.pageChoice, draft.typed, pages, draft.pageIndex);
  if ('problem' in chosen) return chosen;
  return {
    preview: {
      command: 'editor_text_preview',
      args: additionPreviewArgs(doc.sessionId, doc.revisionId, groupId, chosen.pageIds, style),
    },
    commit: 'editor_text_commit',
    kind: 'watermark',
    abandon: {
      command: 'editor_watermark_addition',
      args: additionArgs(doc.sessionId, 'cancel', doc.revisionId, { groupId }),
    },
  };
}
