/*
 * Sorts statuses into success or not; by default this decides whether HttpRequest has a body read.
 */
#include "services/maker_api/http_exchange.hpp"

namespace wendle::services::maker_api {

bool is_success_status(int status) { return status >= 200 && status <= 299; }

}  // namespace wendle::services::maker_api
