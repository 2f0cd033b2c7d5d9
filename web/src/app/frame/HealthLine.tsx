// Whether the PDF engine answers: being reached, running (with its version), or out of reach.
import type { SidecarHealth } from './useSidecarHealth';

export function HealthLine({ health }: { health: SidecarHealth }) {
  if (health.state === 'checking')
    return <span className="start-health checking">正在连接 PDF 引擎…</span>;
  if (health.state === 'ok') {
    return (
      <span className="start-health ok">PDF 引擎运行正常（版本 {health.serviceVersion}）</span>
    );
  }
  return <span className="start-health failed">PDF 引擎不可用：{health.message}</span>;
}
