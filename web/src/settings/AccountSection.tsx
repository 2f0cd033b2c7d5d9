// The account on the settings screen: who is signed in, signing in by WeChat QR code and out.
import { CircleUserRound, LoaderCircle } from 'lucide-react';
import { useState } from 'react';
import { errorMessage } from '../errors/messages';
import type { AccountState } from './useAccount';

interface AccountSectionProps {
  account: AccountState;
  onSignIn: () => void;
  // Resolves with the failure, or null.
  onSignOut: () => Promise<unknown>;
  onRetry: () => void;
}

export function AccountSection({ account, onSignIn, onSignOut, onRetry }: AccountSectionProps) {
  const [signingOut, setSigningOut] = useState(false);
  const [failure, setFailure] = useState<unknown>(null);
  const signOut = async () => {
    setSigningOut(true);
    setFailure(await onSignOut());
    setSigningOut(false);
  };
  return (
    <section className="settings-section" data-settings-section="account">
      <h3 className="settings-heading">账户</h3>
      <div className="settings-account" data-account-state={account.status}>
        <CircleUserRound
          className={account.status === 'signed-in' ? 'settings-avatar on' : 'settings-avatar'}
          size={40}
          strokeWidth={1.25}
          aria-hidden
        />
        <div className="settings-account-text">
          {account.status === 'checking' && (
            <span className="settings-muted">
              <LoaderCircle className="spin" size={14} aria-hidden /> 正在查询登录状态…
            </span>
          )}
          {account.status === 'signed-in' && (
            <>
              <strong data-account-name>{account.name ?? '微信用户'}</strong>
              <span className="settings-muted">已登录，可以保存和导出文档</span>
            </>
          )}
          {account.status === 'signed-out' && (
            <>
              <strong>未登录</strong>
              <span className="settings-muted">登录后才能保存和导出文档</span>
            </>
          )}
          {account.status === 'failed' && (
            <>
              <strong>无法确认登录状态</strong>
              <span className="settings-error">{errorMessage(account.error)}</span>
            </>
          )}
        </div>
      </div>
      <div className="settings-row-actions">
        {account.status === 'signed-in' && (
          <button
            type="button"
            className="button"
            data-action="sign-out"
            disabled={signingOut}
            onClick={() => void signOut()}
          >
            退出登录
          </button>
        )}
        {account.status === 'signed-out' && (
          <button type="button" className="button primary" data-action="sign-in" onClick={onSignIn}>
            微信扫码登录
          </button>
        )}
        {account.status === 'failed' && (
          <button type="button" className="button" data-action="account-retry" onClick={onRetry}>
            重试
          </button>
        )}
      </div>
      {failure != null && <p className="settings-error">{errorMessage(failure)}</p>}
    </section>
  );
}
