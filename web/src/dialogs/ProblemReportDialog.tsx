// Offered after a failed save: shows what would be sent and sends it to the maker on request.
import { useEffect, useState } from 'react';
import { invoke } from '../bridge/bridge';
import { nullOr } from '../bridge/replyReader';
import { errorMessage } from '../errors/messages';
import { readReportInput, readReportReceipt, type ReportInput } from '../app/problemReport';
import { Dialog } from './Dialog';

interface ProblemReportDialogProps {
  problem: ReportInput;
  onClose: () => void;
}

type Sending =
  | { state: 'idle' }
  | { state: 'sending' }
  | { state: 'sent'; id: string }
  | { state: 'failed'; message: string };

export function ProblemReportDialog({ problem, onClose }: ProblemReportDialogProps) {
  const [input, setInput] = useState(problem);
  const [sending, setSending] = useState<Sending>({ state: 'idle' });

  // What the shell remembered is what a report sends, also after a restart.
  useEffect(() => {
    invoke('report_last', nullOr(readReportInput))
      .then((last) => {
        if (last?.id === problem.id) setInput(last);
      })
      .catch(() => {
        // Without the remembered report, the one this dialog was given is sent.
      });
  }, [problem]);

  const submit = () => {
    setSending({ state: 'sending' });
    invoke('report_submit', readReportReceipt, { input })
      .then((result) => setSending({ state: 'sent', id: result.id }))
      .catch((error: unknown) => setSending({ state: 'failed', message: errorMessage(error) }));
  };

  return (
    <Dialog
      name="problem-report"
      title="保存失败"
      onClose={onClose}
      actions={
        <>
          <button type="button" className="button" onClick={onClose}>
            关闭
          </button>
          {sending.state !== 'sent' && (
            <button
              type="button"
              className="button primary"
              data-action="report-submit"
              disabled={sending.state === 'sending'}
              onClick={submit}
            >
              {sending.state === 'sending' ? '正在提交…' : '提交问题报告'}
            </button>
          )}
        </>
      }
    >
      <p className="dialog-text">
        文件没有保存成功。您可以把这个问题报告给我们，报告包含以下内容：
      </p>
      <pre className="report-details">{input.details}</pre>
      {sending.state === 'sent' && (
        <p className="dialog-text ok">报告已提交，编号 {sending.id}。感谢反馈！</p>
      )}
      {sending.state === 'failed' && <p className="dialog-text error">{sending.message}</p>}
    </Dialog>
  );
}
