// The ids the front end makes for the metered service: a fee budget's, a recharge order's and an
// agent grant's. Each is made once for the thing it names and sent again on every retry, so that a
// retry names the same budget, order or grant and is never paid twice.
import { newUuid } from '../../shared/uuid';

// A fee budget: "wm-" and a random UUID.
export function newBudgetId(): string {
  return `wm-${newUuid()}`;
}

// A recharge order or an agent grant: a random UUID as 32 lower-case hexadecimal characters.
export function newHexId(): string {
  return newUuid().replaceAll('-', '');
}
