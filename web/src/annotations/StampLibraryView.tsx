// The stamp library under the annotations: its templates (recently used first), a new text stamp
// saved to it, a template removed, and a stamp of a template placed on the page, previewed before
// it is applied (and kept as a draft until then).
import { useEffect, useState } from 'react';
import { Stamp, Trash2 } from 'lucide-react';
import { errorMessage } from '../errors/messages';
import type { usePanelCandidate } from '../panels/usePanelCandidate';
import type { WorkbenchPanelProps } from '../panels/workbenchPanelProps';
import { outcomeOf } from '../panels/callOutcome';
import type { CommandAction } from '../panels/useCommandAction';
import { useLatest } from '../panels/useLatest';
import { annotationDraft } from './annotationDrafts';
import {
  annotationOperation,
  canSaveStamp,
  newClientId,
  orderedTemplates,
  readStampLibrary,
  stampPatch,
  textStampStyle,
  type StampLibrary,
  type StampTemplate,
} from './annotationEdits';

interface Props extends WorkbenchPanelProps {
  action: CommandAction;
  candidate: ReturnType<typeof usePanelCandidate>;
}

export function StampLibraryView(props: Props) {
  const { doc, call, action, candidate, onPlace } = props;
  const caller = useLatest(call);
  const [library, setLibrary] = useState<StampLibrary | null>(null);
  const [loadError, setLoadError] = useState<unknown>(null);
  const [name, setName] = useState('');
  const [text, setText] = useState('');

  useEffect(() => {
    let live = true;
    const args = {
      sessionId: doc.sessionId,
      request: { expectedRevision: doc.revisionId, action: 'list' },
    };
    void outcomeOf(caller.current('editor_stamp_library', readStampLibrary, args)).then((o) => {
      if (!live || o === null) return;
      if (o.ok) setLibrary(o.value);
      else setLoadError(o.error);
    });
    return () => {
      live = false;
    };
  }, [caller, doc.sessionId, doc.revisionId]);

  async function change(request: Record<string, unknown>) {
    const next = await action.run('editor_stamp_library', readStampLibrary, {
      sessionId: doc.sessionId,
      request: { expectedRevision: doc.revisionId, ...request },
    });
    if (next) setLibrary(next);
    return next;
  }

  async function save() {
    const style = textStampStyle(text.trim());
    if (!canSaveStamp(name, style)) return;
    if (await change({ action: 'save', name: name.trim(), style })) {
      setName('');
      setText('');
    }
  }

  function place(template: StampTemplate) {
    onPlace({
      prompt: `在页面上点击或拖动，盖上印章“${template.name}”`,
      size: [140, 56],
      onPlaced: (at) => {
        onPlace(null);
        void (async () => {
          const operation = annotationOperation(
            doc.revisionId,
            at.pageIndex,
            stampPatch(template, at.rect, newClientId()),
          );
          const description = `在第 ${at.pageIndex + 1} 页盖上印章“${template.name}”`;
          const shown = await candidate.preview(
            [operation],
            description,
            annotationDraft(operation, description, Date.now(), template.name),
          );
          if (shown) {
            await change({
              action: 'recent',
              templateId: template.id,
              expectedVersion: template.version,
            });
          }
        })();
      },
      onCancel: () => onPlace(null),
    });
  }

  const busy = action.busy;
  const templates = library ? orderedTemplates(library) : [];
  return (
    <div className="stamp-library">
      <h4 className="panel__subtitle">印章库</h4>
      {loadError != null && <p className="panel__error">{errorMessage(loadError)}</p>}
      {library?.warning && <p className="panel__note">{library.warning}</p>}
      {library && templates.length === 0 && <p className="panel__muted">印章库是空的。</p>}
      <ul className="object-panel__list" data-stamp-library="">
        {templates.map((template) => (
          <li key={template.id} className="object-panel__item" data-stamp={template.id}>
            <Stamp size={14} aria-hidden />
            <span className="object-panel__label" title={template.style.stamp_text ?? ''}>
              {template.name}
              {template.style.stamp_text ? `（${template.style.stamp_text}）` : ''}
            </span>
            <button
              type="button"
              className="panel__button"
              data-action="stamp-place"
              disabled={busy || template.unavailable || candidate.pending !== null}
              onClick={() => place(template)}
            >
              盖章
            </button>
            {!template.builtin && (
              <button
                type="button"
                className="panel__icon-button"
                title={`删除印章 ${template.name}`}
                data-action="stamp-remove"
                disabled={busy}
                onClick={() =>
                  void change({
                    action: 'remove',
                    templateId: template.id,
                    expectedVersion: template.version,
                  })
                }
              >
                <Trash2 size={14} />
              </button>
            )}
          </li>
        ))}
      </ul>
      <div className="stamp-library__new">
        <input
          className="object-panel__input"
          data-stamp-name=""
          value={name}
          maxLength={40}
          placeholder="新印章的名称"
          onChange={(e) => setName(e.target.value)}
        />
        <input
          className="object-panel__input"
          data-stamp-text=""
          value={text}
          maxLength={40}
          placeholder="印章上的文字，例如：已审核"
          onChange={(e) => setText(e.target.value)}
        />
        <button
          type="button"
          className="panel__button"
          data-action="stamp-save"
          disabled={busy || !canSaveStamp(name, textStampStyle(text))}
          onClick={() => void save()}
        >
          保存到印章库
        </button>
      </div>
    </div>
  );
}
