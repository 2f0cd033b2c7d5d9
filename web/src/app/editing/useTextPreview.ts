// The preview of the text being edited: the candidate the engine makes of it, with a note of a text
// it narrowed to fit its line, or, for a text refused for its length, the size at which it would
// fit. A preview asked for an earlier text than the one now edited is dropped when it comes.
import { useCallback, type Dispatch, type MutableRefObject } from 'react';
import { issueText, readPreviewReply } from '../../documents/replies';
import type { OpenDocument, ShownPreview } from '../../documents/types';
import { isOverflowRefusal, overflowRoom } from '../../errors/overflowMessage';
import type { TabCaller } from '../session/documentCallers';
import {
  narrowingNote,
  preflightAdvice,
  preflightArgs,
  previewArgs,
  readPreflightReply,
  type TextEdit,
} from './textEditRequests';
import type { PreviewFindings, TextEditAction, TextEditing } from './textEditState';

interface TextPreviewDeps {
  editing: TextEditing | null;
  doc: OpenDocument | null;
  caller: TabCaller | null;
  show: Dispatch<TextEditAction>;
  // Moves on with every change of the edit.
  version: MutableRefObject<number>;
  // What the editing was last given: the font the preflight measures with, and whom a failed
  // preview is told.
  latest: MutableRefObject<{
    measuringFontId: string | null;
    onFailed?: (step: 'preview', error: unknown) => void;
  }>;
  onError: (error: unknown) => void;
}

export function useTextPreview(deps: TextPreviewDeps): () => Promise<void> {
  const { editing, doc, caller, show, version, latest, onError } = deps;
  // For a text refused as too long for its room on the line: the size at which the preflight
  // finds it fits that room. It only advises, so a preflight that cannot measure (no usable
  // font) or fails leaves none.
  const sizeAdvice = useCallback(
    async (edit: TextEdit, room: number): Promise<Partial<PreviewFindings>> => {
      const measuring = latest.current.measuringFontId;
      if (!caller || (measuring === null && edit.fontAssetId === null)) return {};
      try {
        const args = preflightArgs(edit, measuring ?? '', room);
        const fit = await caller.call('editor_text_preflight', readPreflightReply, args);
        if (fit === undefined) return {};
        return {
          advice: preflightAdvice(fit),
          suggestedFontSize: fit.fits ? null : fit.suggestedFontSize,
        };
      } catch {
        return {};
      }
    },
    [caller, latest],
  );

  return useCallback(async () => {
    if (!editing || !doc || !caller) return;
    const edit: TextEdit = {
      sessionId: doc.sessionId,
      pageIndex: editing.pageIndex,
      unit: editing.unit,
      text: editing.text,
      fontAssetId: editing.fontAssetId,
      fontSize: editing.fontSize,
    };
    const unit = editing.unit;
    const asked = ++version.current;
    show({ type: 'busy' });
    const current = () => version.current === asked;
    try {
      const made = await caller.call('editor_text_preview', readPreviewReply, previewArgs(edit));
      if (made === undefined || !current()) {
        show({ type: 'settled', unit });
        return;
      }
      const warnings = made.issues.map(issueText).filter((text) => text !== '');
      const candidate: ShownPreview = { previewId: made.previewId, kind: 'text' };
      if (made.fileSize !== undefined) candidate.fileSize = made.fileSize;
      show({
        type: 'previewed',
        unit,
        findings: { advice: narrowingNote(made.narrowings), suggestedFontSize: null, warnings },
        preview: candidate,
      });
    } catch (error) {
      // A text too long for its line is the user's to shorten (or set smaller): nothing went
      // wrong that a problem report would tell.
      const room = overflowRoom(error);
      const findings = room === null ? {} : await sizeAdvice(edit, room);
      show({ type: 'settled', unit, findings: current() ? findings : {} });
      onError(error);
      if (!isOverflowRefusal(error)) latest.current.onFailed?.('preview', error);
    }
  }, [editing, doc, caller, show, version, latest, onError, sizeAdvice]);
}
