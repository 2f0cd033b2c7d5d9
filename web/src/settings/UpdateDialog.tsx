// The offer of a newer version: its release notes and the download, which opens in the browser.
// A mandatory upgrade cannot be dismissed.
import { Dialog } from '../dialogs/Dialog';
import { errorMessage } from '../errors/messages';
import type { UpdateCheck, Upgrade } from './settingsReplies';
import { useUpdateDownload } from './useUpdateDownload';
import './settings.css';

interface UpdateDialogProps {
  offer: UpdateCheck & { upgrade: Upgrade };
  onDismiss: () => void;
}

export function UpdateDialog({ offer, onDismiss }: UpdateDialogProps) {
  const { upgrade } = offer;
  const download = useUpdateDownload();
  return (
    <Dialog
      name="update"
      title="发现新版本"
      onClose={upgrade.force ? undefined : onDismiss}
      actions={
        <>
          {!upgrade.force && (
            <button type="button" className="button" data-action="update-later" onClick={onDismiss}>
              以后再说
            </button>
          )}
          <button
            type="button"
            className="button primary"
            data-action="update-download"
            disabled={download.busy}
            onClick={() => void download.start()}
          >
            下载新版本
          </button>
        </>
      }
    >
      <p className="dialog-text">
        Wendle {upgrade.version} 已发布，您当前使用的是 {offer.currentVersion}。
      </p>
      {upgrade.force && (
        <p className="dialog-text settings-warning">此版本为必要更新，请下载并安装后继续使用。</p>
      )}
      {upgrade.prompt.trim() !== '' && <pre className="settings-notes">{upgrade.prompt}</pre>}
      {download.opened && (
        <p className="dialog-text ok" data-update-opened>
          已在浏览器中打开下载页面。
        </p>
      )}
      {download.error != null && (
        <p className="dialog-text error">{errorMessage(download.error)}</p>
      )}
    </Dialog>
  );
}
