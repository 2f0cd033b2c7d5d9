import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { CommandError } from '../bridge/bridge';
import { errorMessage, isUnshownTextRefusal } from './messages';
import { MESSAGES } from './messageTable';
import { isOverflowRefusal, overflowRoom } from './overflowMessage';

const shellSources = fileURLToPath(new URL('../../../src', import.meta.url));

// Every error code the shell's sources can answer with: each code-shaped text literal that they
// name as an error (a constant of an "*_errors.hpp" header, or the first text given to fail() or
// to an Error{}), and each one named the way failures are (the endings below). Command names,
// JSON keys, usage events and telemetry categories are not errors.
function shellErrorCodes(): string[] {
  const table = readFileSync(join(shellSources, 'commands/command_table.cpp'), 'utf8');
  const commands = new Set([...table.matchAll(/command<"([^"]+)"/g)].map((m) => m[1]));
  const notErrors = new Set([
    'bridge_required',
    'authentication_failed',
    'file_access_failed',
    'pdf_open_failed',
    'pdf_preview_failed',
    'pdf_save_failed',
    'preview_failed',
    'save_failed',
    'processing_timeout',
    // A status of the agent's trace lines, never an answer.
    'network_failed',
  ]);
  const endings = [
    'invalid',
    'failed',
    'missing',
    'not_found',
    'unavailable',
    'mismatch',
    'poisoned',
    'expired',
    'exhausted',
    'timeout',
    'closed',
    'changed',
    'cancelled',
    'stale',
    'conflict',
    'lost',
    'incomplete',
    'empty',
    'required',
    'too_many',
    'denied',
    'full',
    'unknown',
    'unauthenticated',
    'must_be_[a-z]+',
    'not_loopback',
    'file',
  ];
  const failure = new RegExp(`_(${endings.join('|')})$`);
  const code = String.raw`([a-z][a-z0-9]*(?:_[a-z0-9]+)+|UPDATE_[A-Z_]+)(?::[^"]*)?`;
  const literal = new RegExp(`"${code}"`, 'g');
  const namedError = new RegExp(String.raw`(?:\bfail|\bError)\s*[({]\s*"${code}"`, 'g');
  const codes = new Set<string>();
  const take = (found: string | undefined) => {
    if (found && !commands.has(found) && !notErrors.has(found)) codes.add(found);
  };
  const walk = (dir: string) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) {
        walk(path);
        continue;
      }
      if (!/\.(hpp|cpp)$/.test(name)) continue;
      const text = readFileSync(path, 'utf8');
      const errorHeader = name.endsWith('_errors.hpp');
      for (const m of text.matchAll(literal)) {
        const found = m[1] ?? '';
        if (errorHeader || failure.test(found) || found.startsWith('UPDATE_')) take(found);
      }
      for (const m of text.matchAll(namedError)) take(m[1]);
    }
  };
  walk(shellSources);
  return [...codes].sort();
}

describe('errorMessage', () => {
  it('has its own text for every error code the shell sources name', () => {
    const codes = shellErrorCodes();
    expect(codes.length).toBeGreaterThan(150);
    expect(codes.filter((code) => !(code in MESSAGES))).toEqual([]);
  });

  it.each([
    ['open_file_not_found', '找不到该文件，它可能已被移动或删除'],
    ['auth_required', '请先登录'],
    ['UPDATE_CHECK_FAILED', '检查更新失败，请稍后再试'],
    ['report_server_failed:http_status=502', '反馈服务暂时不可用，请稍后再试'],
    ['error_code=report_invalid:api_code=1003:request_id=ab-12', '反馈内容不完整'],
    ['error_code=report_server_failed:api_code=-1', '反馈服务暂时不可用，请稍后再试'],
    ['editor_font_import_publish_failed: Permission denied', '保存字体失败，请重试'],
    [
      'sidecar_operation_response_lost:reason_code=sidecar_response_timeout:outcome=unknown',
      '无法确认操作是否完成，请检查结果后再试',
    ],
    [
      'editor_revision_conflict:expected_revision=r1:actual_revision=r2',
      '文档已被修改，请刷新后重试',
    ],
    ['Command editor_frobnicate not found', '此版本不支持该功能'],
    [
      'invalid args `page` for command `editor_page`: expected unsigned',
      '请求参数有误，操作未执行',
    ],
    ['command editor_page missing required key page', '请求参数有误，操作未执行'],
    ['invalid bridge message: args.cb is a function', '请求内容无法发送给程序，操作未执行'],
    ['bridge_bytes_failed: HTTP 404', '读取文件数据失败，请重试'],
    ["the command bridge answers only the application's own page", '此页面无法使用程序功能'],
    // A save cut off by the engine's end wrote nothing, and says so.
    [
      'editor_export_interrupted:reason_code=sidecar_transport_outcome_unknown',
      '未保存：原文件未改动',
    ],
    // A message over the channel's limit is named with the limit and what to do.
    [
      'sidecar_request_too_large:detail_limit_bytes=4194304',
      '内容超过 4 MiB 的发送上限，操作未执行；请缩短文字或分几次完成',
    ],
    [
      'sidecar_reply_too_large:detail_limit_bytes=4194304',
      'PDF 引擎的答复超过 4 MiB 的上限，未能接收；请缩小范围（如少选几页）后重试',
    ],
    [
      'editor_reply_too_large:detail_limit_bytes=4194304:detail_reply_bytes=5474022',
      '结果超过 4 MiB 的传输上限，PDF 引擎未能发出；请缩小范围（如少选几页）后重试',
    ],
  ])('reads %s', (code, text) => {
    expect(errorMessage(code)).toBe(text);
    expect(errorMessage(new CommandError('cmd', code))).toBe(text);
  });

  it.each([
    ['editor_brand_new_failure', '编辑失败，请重试'],
    ['editor_font_new_thing:x=1', '字体操作失败，请重试'],
    ['sidecar_new', 'PDF 引擎出错，请重试'],
    ['watermark_ai_new', 'AI 去水印失败，请重试'],
    ['watermark_paid_options_response_invalid', 'AI 服务出错，请重试'],
    ['watermark_recharge_check_response_invalid', '充值服务出错，请重试'],
    ['UPDATE_SOMETHING_NEW', '更新失败，请重试'],
    ['zebra_stripes_broken', '操作失败，请重试'],
  ])('falls back by area for the unknown code %s, never showing the code', (code, text) => {
    expect(errorMessage(code)).toBe(text);
    expect(errorMessage(code)).not.toContain(code.split(':')[0]);
  });

  // The shell's text of the engine's refusal, as it reaches the page.
  const refusal = (reason: string, description: string) =>
    `editor_request_invalid:reason_code=${reason}:operation_index=0:request_id=preview-1:target_id=u1:description=${description}`;

  it.each([
    [
      'no font shows the character',
      refusal('unsupported_text', 'no font of the engine can show U+20BB7'),
      ['“𠮷”（U+20BB7）', '导入包含它的字体'],
    ],
    [
      'the chosen font lacks it',
      refusal('unsupported_text', 'the font DejaVuSans cannot show U+5229'),
      ['字体 DejaVuSans 没有字符“利”（U+5229）', '请选用包含它的字体'],
    ],
    [
      "the text's own font lacks it",
      refusal('unsupported_text', 'the font of the text cannot show U+0041'),
      ['原文字的字体没有字符“A”（U+0041）'],
    ],
    [
      'the engine words it otherwise',
      refusal('unsupported_text', 'a glyph is missing'),
      ['字体无法显示的字符', '选用包含它们的字体'],
    ],
    [
      'it gives no description',
      'editor_request_invalid:reason_code=unsupported_text:operation_index=0',
      ['字体无法显示的字符'],
    ],
  ])('names the character that cannot be shown and what to do when %s', (_, text, parts) => {
    const message = errorMessage(text);
    for (const part of parts) expect(message).toContain(part);
    expect(message).not.toContain('请求参数有误');
  });

  it.each([
    [
      'the next text bounds it',
      refusal(
        'text_overflow',
        'the text needs 240.2 pt of its line but has 205.6 pt up to the next text',
      ),
      ['到后面的文字只有 205.6 pt', '需要 240.2 pt', '会压住其他文字', '请缩短文字'],
    ],
    [
      'even narrowed it does not fit',
      refusal(
        'text_overflow',
        'the text needs 300.0 pt of its line but has 205.6 pt up to the next text, narrowed to 80 % still 240.0 pt',
      ),
      ['横向压缩到 80% 仍需 240.0 pt', '请缩短文字'],
    ],
    [
      'the page ends it',
      refusal(
        'text_overflow',
        'the text needs 99.0 pt of its line but has 50.0 pt up to the edge of the page',
      ),
      ['到页面边缘只有 50.0 pt'],
    ],
    [
      'it runs off the page',
      refusal('text_overflow', 'the text runs past the edge of the page'),
      ['超出页面边缘'],
    ],
    [
      'it is more than one line',
      refusal('text_overflow', 'the text of a unit is one line'),
      ['请删去换行'],
    ],
  ])('names the overflow and what to do when %s', (_, text, parts) => {
    const message = errorMessage(text);
    for (const part of parts) expect(message).toContain(part);
    expect(message).not.toContain('请求参数有误');
  });

  it('tells a refusal of a text too long for its place from other failures', () => {
    expect(
      isOverflowRefusal(refusal('text_overflow', 'the text runs past the edge of the page')),
    ).toBe(true);
    expect(isOverflowRefusal(refusal('unsupported_text', 'the font X cannot show U+0041'))).toBe(
      false,
    );
    expect(isOverflowRefusal('sidecar_unavailable')).toBe(false);
    expect(
      overflowRoom(
        refusal(
          'text_overflow',
          'the text needs 240.2 pt of its line but has 205.6 pt up to the next text',
        ),
      ),
    ).toBe(205.6);
    expect(overflowRoom(refusal('text_overflow', 'the text runs past the edge of the page'))).toBe(
      null,
    );
  });

  it('tells a refusal of characters no font shows from faults of the program', () => {
    expect(isUnshownTextRefusal(refusal('unsupported_text', 'the font X cannot show U+0041'))).toBe(
      true,
    );
    expect(isUnshownTextRefusal(refusal('text_overflow', 'the text of a unit is one line'))).toBe(
      false,
    );
    expect(isUnshownTextRefusal('sidecar_unavailable')).toBe(false);
    expect(isUnshownTextRefusal(new TypeError('Load failed'))).toBe(false);
  });

  it('keeps the request message for other refusals of a request', () => {
    expect(errorMessage(refusal('unusable_box', 'the box is empty'))).toBe(
      '请求参数有误，操作未执行',
    );
  });

  it.each([
    ['an HTML page', '<html><body><script>alert(1)</script></body></html>'],
    ['an English sentence', 'something went badly wrong'],
    ['a plain Error', new TypeError('Load failed')],
    ['undefined', undefined],
    ['null', null],
    ['a number', 42],
    ['an object without a code', { message: 'x' }],
  ])('shows only a generic text for %s', (_name, error) => {
    expect(errorMessage(error)).toBe('操作失败，请重试');
  });
});
