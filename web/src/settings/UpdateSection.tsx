// Updates on the settings screen: the version in use, a check on request and the download of a
// newer version found.
import { LoaderCircle } from 'lucide-react';
import { errorMessage } from '../errors/messages';
import { useUpdateDownload } from './useUpdateDownload';
import type { UpdateState } from './useUpdates';

interface UpdateSectionProps {
  update: UpdateState;
  onCheck: () => void;
}

export function UpdateSection({ update, onCheck }: UpdateSectionProps) {
  const download = useUpdateDownload();
  const result = update.status === 'done' ? update.result : null;
  return (
    <section className="settings-section" data-settings-section="update">
      <h3 className="settings-heading">检查更新</h3>
      <p className="settings-line">
        当前版本：<span data-current-version>{result?.currentVersion ?? '—'}</span>
      </p>
      <div className="settings-row-actions">
        <button
          type="button"
          className="button"
          data-action="update-check"
          disabled={update.status === 'checking'}
          onClick={onCheck}
        >
          检查更新
        </button>
      </div>
      <div className="settings-update-result" data-update-state={update.status}>
        {update.status === 'checking' && (
          <span className="settings-muted">
            <LoaderCircle className="spin" size={14} aria-hidden /> 正在检查更新…
          </span>
        )}
        {update.status === 'failed' && (
          <p className="settings-error">{errorMessage(update.error)}</p>
        )}
        {result && !result.upgrade && <p className="settings-ok">已是最新版本。</p>}
        {result?.upgrade && (
          <>
            <p className="settings-line">
              发现新版本 <strong data-upgrade-version>{result.upgrade.version}</strong>
              {result.upgrade.force && '（必要更新）'}
            </p>
            {result.upgrade.prompt.trim() !== '' && (
              <pre className="settings-notes">{result.upgrade.prompt}</pre>
            )}
            <div className="settings-row-actions">
              <button
                type="button"
                className="button primary"
                data-action="update-download"
                disabled={download.busy}
                onClick={() => void download.start()}
              >
                下载新版本
              </button>
            </div>
            {download.opened && <p className="settings-ok">已在浏览器中打开下载页面。</p>}
            {download.error != null && (
              <p className="settings-error">{errorMessage(download.error)}</p>
            )}
          </>
        )}
      </div>
    </section>
  );
}
