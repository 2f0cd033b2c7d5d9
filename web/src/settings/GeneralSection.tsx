// Usage statistics on or off, and whether Wendle is the desktop's PDF application (asked again
// each time the window comes back to the front, after a visit to the system settings).
import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../bridge/bridge';
import { readNull } from '../bridge/replyReader';
import { errorMessage } from '../errors/messages';
import { useCommandAction } from '../panels/useCommandAction';
import {
  readDefaultPdfStatus,
  readTelemetryEnabled,
  type DefaultPdfStatus,
} from './settingsReplies';

const DEFAULT_PDF_TEXT: Readonly<Record<DefaultPdfStatus, string>> = {
  default: 'Wendle 是打开 PDF 文件的默认应用',
  other: '打开 PDF 文件的默认应用是其他程序',
  unknown: '无法确认打开 PDF 文件的默认应用',
};

export function GeneralSection() {
  const telemetry = useCommandAction(invoke);
  const settingsLink = useCommandAction(invoke);
  const [enabled, setEnabled] = useState<boolean | null>(null);
  const [defaultPdf, setDefaultPdf] = useState<DefaultPdfStatus | null>(null);

  const { run } = telemetry;
  useEffect(() => {
    // A settings file that cannot be read counts as switched off; switching rewrites it.
    void run('telemetry_settings', readTelemetryEnabled, {}).then((value) =>
      setEnabled(value ?? false),
    );
  }, [run]);

  const askDefaultPdf = useCallback(() => {
    invoke('default_pdf_status', readDefaultPdfStatus)
      .then(setDefaultPdf)
      .catch(() => setDefaultPdf('unknown'));
  }, []);
  useEffect(() => {
    askDefaultPdf();
    window.addEventListener('focus', askDefaultPdf);
    return () => window.removeEventListener('focus', askDefaultPdf);
  }, [askDefaultPdf]);

  const switchTelemetry = async (on: boolean) => {
    const written = await run('telemetry_set_enabled', readTelemetryEnabled, { enabled: on });
    if (written !== undefined) setEnabled(written);
  };

  return (
    <section className="settings-section" data-settings-section="general">
      <h3 className="settings-heading">使用统计</h3>
      <label className="settings-check">
        <input
          type="checkbox"
          data-setting="telemetry"
          checked={enabled ?? false}
          disabled={enabled === null || telemetry.busy}
          onChange={(event) => void switchTelemetry(event.target.checked)}
        />
        <span>发送匿名使用统计，帮助我们改进 Wendle</span>
      </label>
      <p className="settings-muted">只统计功能的使用情况和错误类别，不包含文档内容。</p>
      {telemetry.error != null && <p className="settings-error">{errorMessage(telemetry.error)}</p>}

      <h3 className="settings-heading">默认 PDF 应用</h3>
      <p className="settings-line" data-default-pdf={defaultPdf ?? 'checking'}>
        {defaultPdf === null ? '正在查询…' : DEFAULT_PDF_TEXT[defaultPdf]}
      </p>
      <div className="settings-row-actions">
        <button
          type="button"
          className="button"
          data-action="default-pdf-settings"
          disabled={settingsLink.busy}
          onClick={() => void settingsLink.run('default_pdf_settings', readNull, {})}
        >
          打开系统默认应用设置
        </button>
      </div>
      {settingsLink.error != null && (
        <p className="settings-error">{errorMessage(settingsLink.error)}</p>
      )}
    </section>
  );
}
