// The code a call rejects with when the answer does not fit its reader: the code the shell itself
// answers for that command's invalid replies where it has one, so that the user reads the same
// message whichever side found the fault; otherwise "<command>_response_invalid".
const SHELL_CODES: Readonly<Record<string, string>> = {
  auth_session: 'auth_response_invalid',
  auth_wechat_poll: 'auth_response_invalid',
  auth_wechat_start: 'auth_response_invalid',
  document_open_session: 'editor_session_response_invalid',
  editor_create_blank_session: 'editor_session_response_invalid',
  editor_fonts: 'editor_fonts_response_invalid',
  editor_page: 'editor_page_response_invalid',
  editor_page_history: 'page_history_response_invalid',
  editor_properties: 'editor_properties_response_invalid',
  editor_search: 'editor_search_response_invalid',
  editor_source_delete_commit: 'source_delete_response_invalid',
  editor_source_delete_prepare: 'source_delete_response_invalid',
  editor_source_detail: 'source_detail_response_invalid',
  editor_source_image_asset: 'editor_source_image_response_invalid',
  editor_source_text_check: 'source_text_check_response_invalid',
  editor_sources: 'source_inventory_response_invalid',
  editor_text_commit: 'text_commit_response_invalid',
  editor_text_preflight: 'text_preflight_response_invalid',
  editor_text_preview: 'text_preview_response_invalid',
  editor_unknown_unicode_commit: 'unknown_unicode_commit_response_invalid',
  editor_unknown_unicode_inspect: 'unknown_unicode_response_invalid',
  editor_unknown_unicode_preview: 'unknown_unicode_preview_response_invalid',
  report_submit: 'report_response_invalid',
};

// The agent's commands share the shell's one code for a reply that does not fit. Known by their
// prefix, so that the product's bundle, which has no agent panel, names none of them.
const AGENT_COMMAND_PREFIX = 'editor_agent_';
const AGENT_REPLY_INVALID = 'agent_response_invalid';

// A command name that is not a code by itself ("dialog:save") has its other characters made "_",
// so that the code reads as one ("dialog_save_response_invalid").
export function replyInvalidCode(command: string): string {
  if (command.startsWith(AGENT_COMMAND_PREFIX)) return AGENT_REPLY_INVALID;
  return SHELL_CODES[command] ?? `${command.replace(/[^a-z0-9_]/g, '_')}_response_invalid`;
}
