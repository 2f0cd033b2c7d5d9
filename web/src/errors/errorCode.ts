// Reads the error code out of whatever a failed call rejected with. Failures reaching the front
// end are texts: a code such as "editor_revision_conflict", optionally followed by ":" and detail
// ("code: detail" or "code:key=value:key=value").

// The whole error text, when the failure carries one.
export function errorText(error: unknown): string | null {
  if (typeof error === 'string') return error;
  if (typeof error === 'object' && error !== null) {
    const code = (error as { code?: unknown }).code;
    if (typeof code === 'string') return code;
  }
  return null;
}

const CODE = /^(?:[a-z][a-z0-9]*(?:_[a-z0-9]+)+|UPDATE_[A-Z]+(?:_[A-Z]+)*)$/;

// Problem reports refused by the maker's server name their code as a first item
// "error_code=<code>" ahead of further key=value items.
const NAMED_CODE = 'error_code=';

// The code at the head of the text, or null when the text does not start with one.
export function codeOf(text: string): string | null {
  const colon = text.indexOf(':');
  let head = (colon < 0 ? text : text.slice(0, colon)).trim();
  if (head.startsWith(NAMED_CODE)) head = head.slice(NAMED_CODE.length);
  return CODE.test(head) ? head : null;
}

// The error's code, or null when it has none.
export function errorCode(error: unknown): string | null {
  const text = errorText(error);
  return text === null ? null : codeOf(text);
}
