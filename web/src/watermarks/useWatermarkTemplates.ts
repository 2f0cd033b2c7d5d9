// The stored templates of watermark settings: listed for the revision shown, one chosen in place
// of the settings, the settings saved as one (over the chosen one when it has its name), and the
// chosen one deleted.
import { useCallback, type Dispatch } from 'react';
import type { OpenDocument } from '../documents/types';
import type { CommandAction } from '../panels/useCommandAction';
import type { AdditionAction, AdditionState } from './additionState';
import { readDone } from './shared/readDone';
import { additionArgs, readWatermarkTemplates } from './watermarkAddition';

interface TemplateInput {
  doc: OpenDocument;
  run: CommandAction['run'];
  state: AdditionState;
  dispatch: Dispatch<AdditionAction>;
  // Before a template replaces the settings: the preview shown goes.
  leaveShown: () => void;
  onMessage: (text: string) => void;
}

export function useWatermarkTemplates(input: TemplateInput) {
  const { doc, run, state, dispatch } = input;
  const { template, style } = state;
  const list = useCallback(async () => {
    const read = await run(
      'editor_watermark_addition',
      readWatermarkTemplates,
      additionArgs(doc.sessionId, 'templates', doc.revisionId),
    );
    if (read) dispatch({ type: 'templates-read', templates: read });
  }, [run, dispatch, doc.sessionId, doc.revisionId]);

  const steps = {
    chooseTemplate: (id: string) => {
      const found = state.templates.find((t) => t.id === id) ?? null;
      if (found) input.leaveShown();
      dispatch({ type: 'template-chosen', template: found });
    },
    saveTemplate: async () => {
      const name = state.templateName.trim();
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
      input.onMessage(`已保存水印模板“${name}”。`);
      await list();
    },
    deleteTemplate: async () => {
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
      dispatch({ type: 'template-deleted' });
      await list();
    },
  };
  return { list, steps };
}
