// The replies of the maker's agent API as the agent reads them: the model list or a model ticket,
// chosen by the first byte, under the status the second byte picks, the rest being the body, as the
// HTTP client hands them over. A model list that reads is written as the command's result, which
// must read as JSON again.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/json_text_reader.hpp"
#include "fuzz_input.hpp"
#include "services/agent/agent_models.hpp"
#include "services/agent/model_ticket_request.hpp"
#include "services/maker_api/http_exchange.hpp"

namespace {

using namespace wendle;
using services::maker_api::HttpOutcome;
using services::maker_api::HttpReply;

// Mostly success, and the statuses either side of the success range.
constexpr std::array<int, 8> kStatuses = {200, 200, 201, 299, 300, 401, 404, 500};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes{data, size};
  if (bytes.size() < 2) return 0;
  const auto reader = fuzz::take_choice(bytes, 2);
  const int status = kStatuses[fuzz::take_choice(bytes, kStatuses.size())];
  // The agent's requests read the body of a success only; any other reply ends at its head.
  HttpReply reply{.outcome = HttpOutcome::status_only, .status = status};
  if (services::maker_api::is_success_status(status)) {
    reply.outcome = HttpOutcome::complete;
    reply.body = fuzz::as_text(bytes);
  }
  if (reader == 0) {
    auto models = services::agent::read_agent_models(reply);
    if (models && !base::parse_json_value(services::agent::agent_models_json(*models)))
      __builtin_trap();
  } else {
    (void)services::agent::read_model_ticket(reply);
  }
  return 0;
}
