import { describe, expect, it } from 'vitest';
import { MESSAGES } from '../errors/messageTable';
import { replyInvalidCode } from './replyInvalidCode';

describe('the code of a reply that does not fit its reader', () => {
  it.each([
    ['auth_session', 'auth_response_invalid'],
    ['editor_agent_chat', 'agent_response_invalid'],
    ['editor_agent_extract_preview', 'agent_response_invalid'],
    ['dialog:save', 'dialog_save_response_invalid'],
  ])('of %s is %s', (command, code) => {
    expect(replyInvalidCode(command)).toBe(code);
  });

  it('has a text of its own for the agent commands', () => {
    expect(MESSAGES[replyInvalidCode('editor_agent_models')]).toBeDefined();
  });
});
