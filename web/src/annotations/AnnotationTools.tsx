// New annotations: the text a note or a text box gets, a note's icon, and the tools that place
// one on the page as a candidate (kept as a draft until it is applied or let go).
import { useCallback, useState } from 'react';
import type { usePanelCandidate } from '../panels/usePanelCandidate';
import type { WorkbenchPanelProps } from '../panels/workbenchPanelProps';
import { annotationDraft } from './annotationDrafts';
import {
  annotationOperation,
  createPatch,
  newClientId,
  NOTE_ICONS,
  type AnnotationTool,
  type NoteIcon,
} from './annotationEdits';

const TOOLS: { tool: AnnotationTool; label: string; size: [number, number] }[] = [
  { tool: 'Text', label: '便签', size: [24, 24] },
  { tool: 'FreeText', label: '文本框', size: [160, 40] },
  { tool: 'Highlight', label: '高亮', size: [120, 16] },
  { tool: 'Square', label: '矩形', size: [120, 80] },
  { tool: 'Circle', label: '椭圆', size: [120, 80] },
];

interface Props {
  panel: WorkbenchPanelProps;
  candidate: ReturnType<typeof usePanelCandidate>;
  busy: boolean;
}

export function AnnotationTools({ panel, candidate, busy }: Props) {
  const { doc, onPlace } = panel;
  const [newText, setNewText] = useState('');
  const [icon, setIcon] = useState<NoteIcon>('Note');
  const placeNew = useCallback(
    (tool: AnnotationTool, label: string, size: [number, number]) => {
      onPlace({
        prompt: `在页面上点击或拖动，放置${label}`,
        size,
        onPlaced: (place) => {
          onPlace(null);
          const patch = createPatch(tool, place.rect, newText, newClientId(), icon);
          const operation = annotationOperation(doc.revisionId, place.pageIndex, patch);
          const description = `在第 ${place.pageIndex + 1} 页添加${label}`;
          void candidate.preview(
            [operation],
            description,
            annotationDraft(operation, description, Date.now()),
          );
        },
        onCancel: () => onPlace(null),
      });
    },
    [onPlace, newText, icon, candidate, doc.revisionId],
  );
  return (
    <>
      <label className="panel__field">
        新注释的文字
        <textarea
          className="object-panel__text"
          data-annotation-text=""
          value={newText}
          placeholder="便签或文本框中的文字"
          onChange={(e) => setNewText(e.target.value)}
        />
      </label>
      <label className="panel__field">
        便签图标
        <select
          data-note-icon=""
          value={icon}
          onChange={(e) =>
            setIcon(NOTE_ICONS.find(([name]) => name === e.target.value)?.[0] ?? 'Note')
          }
        >
          {NOTE_ICONS.map(([name, label]) => (
            <option key={name} value={name}>
              {label}
            </option>
          ))}
        </select>
      </label>
      <div className="object-panel__tools">
        {TOOLS.map(({ tool, label, size }) => (
          <button
            key={tool}
            type="button"
            className="panel__button"
            data-annotation-tool={tool}
            disabled={busy || candidate.pending !== null}
            onClick={() => placeNew(tool, label, size)}
          >
            {label}
          </button>
        ))}
      </div>
    </>
  );
}
