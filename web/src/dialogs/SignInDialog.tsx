// The WeChat QR sign-in: before a save while the account is signed out, or from the account
// screen.
import { LoaderCircle } from 'lucide-react';
import { Dialog } from './Dialog';

interface SignInDialogProps {
  // A save waits for the sign-in, and goes on after it.
  beforeSave: boolean;
  qrcode: string | null;
  error: string | null;
  onCancel: () => void;
}

// Only an image the page itself holds may be shown: the shell hands the code over as a data URL.
function isImageData(url: string | null): url is string {
  return url !== null && /^data:image\//i.test(url);
}

export function SignInDialog({ beforeSave, qrcode, error, onCancel }: SignInDialogProps) {
  return (
    <Dialog
      name="sign-in"
      title={beforeSave ? '登录后保存' : '微信扫码登录'}
      onClose={onCancel}
      actions={
        <button type="button" className="button" onClick={onCancel}>
          取消
        </button>
      }
    >
      <p className="dialog-text">
        {beforeSave
          ? '请使用微信扫描二维码登录，登录成功后将继续保存。'
          : '请使用微信扫描二维码登录。登录后即可保存和导出文档。'}
      </p>
      <div className="sign-in-code">
        {isImageData(qrcode) ? (
          <img data-qr src={qrcode} alt="微信登录二维码" width={200} height={200} />
        ) : (
          <span className="sign-in-waiting">
            <LoaderCircle className="spin" size={20} aria-hidden /> 正在获取二维码…
          </span>
        )}
      </div>
      {error && <p className="sign-in-error">{error}</p>}
    </Dialog>
  );
}
