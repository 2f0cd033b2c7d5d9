// Turns whatever a failed call rejected with into one short sentence of Simplified Chinese for the
// status line and dialogs. The result is plain text: it is never read as HTML, and raw text of
// unknown origin (a server's page, a stack trace) is never passed through.
import { codeOf, errorText } from './errorCode';
import { MESSAGES } from './messageTable';
import { overflowMessage } from './overflowMessage';

const GENERIC = '操作失败，请重试';

// The shell's and the bridge's own texts, which are sentences rather than codes.
const SHELL_TEXTS: readonly [RegExp, string][] = [
  [/^Command .* not found$/s, '此版本不支持该功能'],
  [/^invalid args /, '请求参数有误，操作未执行'],
  [/^command .* (missing required key|expected a value for key) /s, '请求参数有误，操作未执行'],
  [/^invalid bridge message: /, '请求内容无法发送给程序，操作未执行'],
  [/^invalid options for |^dialog:\w+ expects options/, '文件对话框参数有误'],
  [/^window .* not found$|^.* not allowed on window /s, '窗口不可用，请重试'],
  [/^the command bridge answers only the application's own page$/, '此页面无法使用程序功能'],
  [/^the answer is not valid JSON$/, '程序返回的数据异常，请重试'],
  [/^the window has closed$/, '窗口已关闭'],
];

const BRIDGE_MESSAGES: Readonly<Record<string, string>> = {
  bridge_unavailable: '无法与 Wendle 程序通信，请重启 Wendle',
  bridge_post_failed: '请求未能发送给程序，请重试',
  bridge_reply_invalid: '程序返回的数据异常，请重试',
  bridge_bytes_failed: '读取文件数据失败，请重试',
};

// Longest prefix first: the first that matches names the area of an unknown code.
const AREAS: readonly [string, string][] = [
  ['watermark_ai_', 'AI 去水印失败'],
  ['watermark_paid_', 'AI 服务出错'],
  ['watermark_recharge_', '充值服务出错'],
  ['unknown_unicode_', '未知字符处理失败'],
  ['page_output_', '页面导出失败'],
  ['editor_export_', '保存失败'],
  ['editor_font_', '字体操作失败'],
  ['editor_image_', '图片操作失败'],
  ['editor_save_', '保存失败'],
  ['editor_', '编辑失败'],
  ['sidecar_', 'PDF 引擎出错'],
  ['auth_', '登录失败'],
  ['open_', '打开文件失败'],
  ['report_', '问题反馈提交失败'],
  ['telemetry_', '使用统计出错'],
  ['conversion_', '转换失败'],
  ['model_', 'AI 服务出错'],
  ['agent_', '智能助手出错'],
  ['merge_', '合并失败'],
  ['text_', '文字编辑失败'],
  ['source_', '对象操作失败'],
  ['annotation_', '注释操作失败'],
  ['page_', '页面操作失败'],
  ['bridge_', '与程序通信失败'],
  ['UPDATE_', '更新失败'],
];

// A code this table does not know (a newer engine's, say) is told by its area, in words only:
// a raw code means nothing to the user.
function unknownCodeMessage(code: string): string {
  const area = AREAS.find(([prefix]) => code.startsWith(prefix));
  return area ? `${area[1]}，请重试` : GENERIC;
}

// The engine's description is the last item of a detailed failure ("...:description=<text>").
const DESCRIPTION = ':description=';
const UNSHOWN = /^no font of the engine can show U\+([0-9A-F]{4,6})$/;
const CHOSEN_LACKS = /^the font (.+) cannot show U\+([0-9A-F]{4,6})$/;

function characterOf(hex: string): string {
  const point = Number.parseInt(hex, 16);
  return `“${String.fromCodePoint(point)}”（U+${hex}）`;
}

// Text no font can show: which character it is and what the user can do, from the engine's
// description; null when the failure is of another kind.
function unshownTextMessage(text: string): string | null {
  if (!text.includes(':reason_code=unsupported_text')) return null;
  const at = text.lastIndexOf(DESCRIPTION);
  const description = at < 0 ? '' : text.slice(at + DESCRIPTION.length);
  const [, unshown] = UNSHOWN.exec(description) ?? [];
  if (unshown !== undefined) {
    return `没有字体能显示字符${characterOf(unshown)}：请删去或换掉这个字符，或导入包含它的字体后选用该字体`;
  }
  const [, name, lacked] = CHOSEN_LACKS.exec(description) ?? [];
  if (name !== undefined && lacked !== undefined) {
    const font = name === 'of the text' ? '原文字的字体' : `字体 ${name} `;
    return `${font}没有字符${characterOf(lacked)}：请选用包含它的字体，或不选字体由程序选用已安装的字体`;
  }
  // A newer engine's wording: still a character the font cannot show, which the user can change.
  return '新文字中有字体无法显示的字符：请删去或换掉这些字符，或选用包含它们的字体';
}

// Whether the failure is an edit refused for what its text holds (a character no font at hand
// shows): the user fixes it by changing the text or the font, so it is no fault of the program
// to report.
export function isUnshownTextRefusal(error: unknown): boolean {
  const text = errorText(error);
  return (
    text !== null &&
    codeOf(text) === 'editor_request_invalid' &&
    text.includes(':reason_code=unsupported_text')
  );
}

export function errorMessage(error: unknown): string {
  const text = errorText(error);
  if (text === null) return GENERIC;
  const code = codeOf(text);
  const unshown =
    code === 'editor_request_invalid' ? (unshownTextMessage(text) ?? overflowMessage(text)) : null;
  if (unshown !== null) return unshown;
  if (code !== null) return MESSAGES[code] ?? BRIDGE_MESSAGES[code] ?? unknownCodeMessage(code);
  const shell = SHELL_TEXTS.find(([pattern]) => pattern.test(text));
  return shell ? shell[1] : GENERIC;
}
