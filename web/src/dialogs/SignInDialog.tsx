// The WeChat QR sign-in that stands before a save while the account is signed out.
import { LoaderCircle } from 'lucide-react';
import { Dialog } from './Dialog';

interface SignInDialogProps {
  qrcode: string | null;
  error: string | null;
  onCancel: () => void;
}

// Only an image the page itself holds may be shown: the shell hands the code over as a data URL.
function isImageData(url: string | null): url is string {
  return url !== null && /^data:image\//i.test(url);
}

export function SignInDialog({ qrcode, error, onCancel }: SignInDialogProps) {
  return (
    <Dialog
      name="sign-in"
      title="登录后保存"
      onClose={onCancel}
      actions={
        <button type="button" className="button" onClick={onCancel}>
          取消
        </button>
      }
    >
      <p className="dialog-text">请使用微信扫描二维码登录，登录成功后将继续保存。</p>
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
