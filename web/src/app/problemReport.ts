// The problem report offered after a failed save: what the shell remembers and sends.

export interface ReportInput {
  id: string; // a version-4 UUID
  stage: 'commit' | 'export' | 'preview' | 'refresh';
  details: string;
}

// The shell refuses remembered details over 16000 bytes; a long error is cut well before.
const kDetailsLimit = 4000;

export function saveProblem(errorCode: string, fileName: string, newId: () => string): ReportInput {
  const details = `保存失败\n文件：${fileName}\n错误：${errorCode}`;
  return { id: newId(), stage: 'export', details: details.slice(0, kDetailsLimit) };
}

// A version-4 UUID from the page's random source.
export function newReportId(
  random: (bytes: Uint8Array) => Uint8Array = (b) => crypto.getRandomValues(b),
): string {
  const b = random(new Uint8Array(16));
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const hex = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}
