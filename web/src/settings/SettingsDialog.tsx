// The account and settings screen: the account, updates, usage statistics with the default PDF
// application, and problem reports, one page at a time.
import { useEffect, useState } from 'react';
import { Dialog } from '../dialogs/Dialog';
import { AccountSection } from './AccountSection';
import { GeneralSection } from './GeneralSection';
import { ReportSection } from './ReportSection';
import { UpdateSection } from './UpdateSection';
import type { AccountState } from './useAccount';
import type { UpdateState } from './useUpdates';
import './settings.css';

export type SettingsPage = 'account' | 'update' | 'general' | 'report';

const PAGES: { page: SettingsPage; label: string }[] = [
  { page: 'account', label: '账户' },
  { page: 'update', label: '检查更新' },
  { page: 'general', label: '常规设置' },
  { page: 'report', label: '问题反馈' },
];

interface SettingsDialogProps {
  account: AccountState;
  update: UpdateState;
  onRefreshAccount: () => Promise<unknown>;
  onSignIn: () => void;
  onSignOut: () => Promise<unknown>;
  onCheckUpdate: () => void;
  onClose: () => void;
}

export function SettingsDialog(props: SettingsDialogProps) {
  const [page, setPage] = useState<SettingsPage>('account');
  const { onRefreshAccount } = props;
  // The account is asked again whenever the screen opens.
  useEffect(() => {
    void onRefreshAccount();
  }, [onRefreshAccount]);

  return (
    <Dialog
      name="settings"
      title="账户与设置"
      onClose={props.onClose}
      actions={
        <button
          type="button"
          className="button"
          data-action="settings-close"
          onClick={props.onClose}
        >
          关闭
        </button>
      }
    >
      <div className="settings">
        <nav className="settings-nav" role="tablist" aria-label="设置">
          {PAGES.map((entry) => (
            <button
              key={entry.page}
              type="button"
              role="tab"
              aria-selected={page === entry.page}
              className={page === entry.page ? 'settings-tab active' : 'settings-tab'}
              data-settings-page={entry.page}
              onClick={() => setPage(entry.page)}
            >
              {entry.label}
            </button>
          ))}
        </nav>
        <div className="settings-page">
          {page === 'account' && (
            <AccountSection
              account={props.account}
              onSignIn={props.onSignIn}
              onSignOut={props.onSignOut}
              onRetry={() => void onRefreshAccount()}
            />
          )}
          {page === 'update' && (
            <UpdateSection update={props.update} onCheck={props.onCheckUpdate} />
          )}
          {page === 'general' && <GeneralSection />}
          {page === 'report' && <ReportSection />}
        </div>
      </div>
    </Dialog>
  );
}
