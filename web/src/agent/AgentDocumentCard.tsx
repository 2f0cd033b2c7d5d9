// A PDF the agent built (an extract of pages, or one of its candidate documents): its pages
// looked through one at a time, then saved where the user says or dropped. Both need an account:
// signed out, the sign-in comes first. The sidecar keeps the document only for a while; once it
// is saved or dropped the card says so and offers nothing more.
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { useEffect, useState } from 'react';
import { invoke } from '../bridge/bridge';
import { readNull } from '../bridge/replyReader';
import { fileSizeText } from '../documents/fileSize';
import { errorMessage } from '../errors/messages';
import { readAgentExport, readPreviewImage, type AgentDocument } from './agentReplies';

// The shell shows at most this many pages of an extract.
export const PREVIEW_PAGES = 20;

interface AgentDocumentCardProps {
  sessionId: string;
  document: AgentDocument;
  ensureSignedIn: () => Promise<boolean>;
}

type CardState =
  | { state: 'open' }
  | { state: 'busy'; doing: 'saving' | 'dropping' }
  | { state: 'saved'; size: number }
  | { state: 'dropped' }
  | { state: 'failed'; text: string };

export function AgentDocumentCard({ sessionId, document, ensureSignedIn }: AgentDocumentCardProps) {
  const pages = Math.min(document.pageCount, PREVIEW_PAGES);
  const [page, setPage] = useState(1);
  const [image, setImage] = useState<{ page: number; src: string } | null>(null);
  const [imageError, setImageError] = useState<string | null>(null);
  const [card, setCard] = useState<CardState>({ state: 'open' });
  const { outputId, sha256 } = document;
  const gone = card.state === 'saved' || card.state === 'dropped';

  useEffect(() => {
    if (gone) return;
    let live = true;
    setImageError(null);
    invoke('editor_agent_extract_preview', readPreviewImage, {
      sessionId,
      outputId,
      pageNumber: page,
    }).then(
      (src) => {
        if (live) setImage({ page, src });
      },
      (error: unknown) => {
        if (live) setImageError(errorMessage(error));
      },
    );
    return () => {
      live = false;
    };
  }, [sessionId, outputId, page, gone]);

  const act = async (doing: 'saving' | 'dropping') => {
    setCard({ state: 'busy', doing });
    try {
      if (!(await ensureSignedIn())) {
        setCard({ state: 'open' });
        return;
      }
      if (doing === 'dropping') {
        await invoke('editor_agent_extract_cancel', readNull, { sessionId, outputId });
        setCard({ state: 'dropped' });
        return;
      }
      const saved = await invoke('editor_agent_extract_export', readAgentExport, {
        sessionId,
        outputId,
        sha256,
      });
      setCard(saved ? { state: 'saved', size: saved.fileSize } : { state: 'open' });
    } catch (error) {
      setCard({ state: 'failed', text: errorMessage(error) });
    }
  };

  const busy = card.state === 'busy';
  return (
    <div
      className="agent-document"
      data-agent-document={outputId}
      data-agent-document-state={card.state}
    >
      <div className="agent-document-head">
        <span className="agent-document-title" title={document.title}>
          {document.title}
        </span>
        <span className="agent-document-size">
          {document.pageCount} 页{document.fileSize ? ` · ${fileSizeText(document.fileSize)}` : ''}
        </span>
      </div>
      {!gone && (
        <>
          <div className="agent-preview">
            {image?.page === page ? (
              <img
                className="agent-preview-image"
                src={image.src}
                alt={`第 ${page} 页`}
                data-agent-preview-page={page}
              />
            ) : (
              <span className="agent-preview-note">{imageError ?? '正在加载预览…'}</span>
            )}
          </div>
          {pages > 1 && (
            <div className="agent-pager">
              <button
                type="button"
                className="panel__icon-button"
                aria-label="上一页"
                data-action="agent-preview-previous"
                disabled={page <= 1}
                onClick={() => setPage((p) => Math.max(1, p - 1))}
              >
                <ChevronLeft size={14} />
              </button>
              <span className="agent-pager-text">
                {page} / {pages}
              </span>
              <button
                type="button"
                className="panel__icon-button"
                aria-label="下一页"
                data-action="agent-preview-next"
                disabled={page >= pages}
                onClick={() => setPage((p) => Math.min(pages, p + 1))}
              >
                <ChevronRight size={14} />
              </button>
            </div>
          )}
          <div className="agent-document-actions">
            <button
              type="button"
              className="button primary"
              data-action="agent-document-save"
              disabled={busy}
              onClick={() => void act('saving')}
            >
              {card.state === 'busy' && card.doing === 'saving' ? '正在保存…' : '保存为 PDF'}
            </button>
            <button
              type="button"
              className="button"
              data-action="agent-document-drop"
              disabled={busy}
              onClick={() => void act('dropping')}
            >
              放弃
            </button>
          </div>
        </>
      )}
      {card.state === 'saved' && (
        <p className="agent-document-note" data-agent-document-saved>
          已保存（{fileSizeText(card.size)}）
        </p>
      )}
      {card.state === 'dropped' && <p className="agent-document-note">已放弃</p>}
      {card.state === 'failed' && (
        <p className="agent-document-note error" role="alert">
          {card.text}
        </p>
      )}
    </div>
  );
}
