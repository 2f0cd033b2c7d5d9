// Offered after a failed save, preview, commit or export: says why in the user's words, shows on
// request what would be sent, and sends it to the maker on request.
import { useEffect, useState } from 'react';
import { invoke } from '../bridge/bridge';
import { nullOr } from '../bridge/replyReader';
import { problemReason, readReportInput, type ReportInput } from '../shared/problemReport';
import { useReportSubmission } from '../shared/useReportSubmission';
import { Dialog } from './Dialog';

interface ProblemReportDialogProps {
  problem: ReportInput;
  // What failed, as the dialog's title: a save's unless said.
  title?: string;
  onClose: () => void;
}

export function ProblemReportDialog({
  problem,
  title = '保存失败',
  onClose,
}: ProblemReportDialogProps) {
  const [input, setInput] = useState(problem);
  const { sending, submit } = useReportSubmission();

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

  return (
    <Dialog
      name="problem-report"
      title={title}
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
              onClick={() => submit(input)}
            >
              {sending.state === 'sending' ? '正在提交…' : '提交问题报告'}
            </button>
          )}
        </>
      }
    >
      <p className="dialog-text error" data-problem-reason>
        {title === '保存失败' ? '文件没有保存成功' : title}：{problemReason(input.details)}。
      </p>
      <p className="dialog-text">您可以把这个问题报告给我们。</p>
      {/* The report names the error by its code for the maker; the user reads it only on asking. */}
      <details className="report-contents">
        <summary>报告包含的内容</summary>
        <pre className="report-details">{input.details}</pre>
      </details>
      {sending.state === 'sent' && (
        <p className="dialog-text ok">报告已提交，编号 {sending.id}。感谢反馈！</p>
      )}
      {sending.state === 'failed' && <p className="dialog-text error">{sending.message}</p>}
    </Dialog>
  );
}
