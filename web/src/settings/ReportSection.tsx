// Problem reports on the settings screen: the problem Wendle remembered from the last failed
// save (kept across restarts) can be sent to the maker from here.
import { useEffect, useState } from 'react';
import { invoke } from '../bridge/bridge';
import { nullOr } from '../bridge/replyReader';
import { readReportInput, type ReportInput } from '../shared/problemReport';
import { useReportSubmission } from '../shared/useReportSubmission';
import { errorMessage } from '../errors/messages';

type Remembered =
  | { state: 'reading' }
  | { state: 'read'; input: ReportInput | null }
  | { state: 'failed'; error: unknown };

export function ReportSection() {
  const [remembered, setRemembered] = useState<Remembered>({ state: 'reading' });
  const { sending, submit } = useReportSubmission();

  useEffect(() => {
    invoke('report_last', nullOr(readReportInput))
      .then((input) => setRemembered({ state: 'read', input }))
      .catch((error: unknown) => setRemembered({ state: 'failed', error }));
  }, []);

  const input = remembered.state === 'read' ? remembered.input : null;
  return (
    <section className="settings-section" data-settings-section="report">
      <h3 className="settings-heading">问题反馈</h3>
      {remembered.state === 'reading' && <p className="settings-muted">正在读取问题记录…</p>}
      {remembered.state === 'failed' && (
        <p className="settings-error">{errorMessage(remembered.error)}</p>
      )}
      {remembered.state === 'read' && !input && (
        <p className="settings-line" data-report-state="none">
          没有待提交的问题记录。保存失败时，Wendle 会记下问题，您可以在这里把它提交给我们。
        </p>
      )}
      {input && (
        <>
          <p className="settings-line">最近一次保存失败的记录，提交后我们会尽快处理：</p>
          <pre className="settings-notes" data-report-details>
            {input.details}
          </pre>
          <div className="settings-row-actions">
            <button
              type="button"
              className="button primary"
              data-action="report-submit"
              disabled={sending.state === 'sending' || sending.state === 'sent'}
              onClick={() => submit(input)}
            >
              {sending.state === 'sending' ? '正在提交…' : '提交问题报告'}
            </button>
          </div>
          {sending.state === 'sent' && (
            <p className="settings-ok" data-report-state="sent">
              报告已提交，编号 {sending.id}。感谢反馈！
            </p>
          )}
          {sending.state === 'failed' && <p className="settings-error">{sending.message}</p>}
        </>
      )}
    </section>
  );
}
