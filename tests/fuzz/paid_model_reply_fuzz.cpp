// The replies of the maker's metered model service as the program reads them. The first byte picks
// the reply: the offers, the wallet, a fee budget, the recharge options, a recharge order, a call
// ticket (each an envelope whose "data" is then checked as its caller checks it) or a chat
// completion (the model service's own reply, its content and token counts); the second byte picks
// the status; the rest is the body, as the HTTP client hands it over.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/json_strict_equal.hpp"
#include "fuzz_input.hpp"
#include "services/maker_api/http_exchange.hpp"
#include "services/paid_model/chat_completion.hpp"
#include "services/paid_model/fee_budgets.hpp"
#include "services/paid_model/metered_call.hpp"
#include "services/paid_model/normalize_token_usage.hpp"
#include "services/paid_model/paid_model_client.hpp"
#include "services/paid_model/paid_model_offers.hpp"
#include "services/paid_model/recharge_orders.hpp"

namespace {

using namespace wendle;
namespace paid = services::paid_model;
using services::maker_api::HttpOutcome;
using services::maker_api::HttpReply;

// Mostly success, and the statuses either side of the success range.
constexpr std::array<int, 8> kStatuses = {200, 200, 201, 299, 300, 401, 402, 500};
// The id the recharge order was asked for, as the seeds name it.
constexpr std::string_view kOrderId = "order0123456789AB";

void read_enveloped(std::size_t reply, HttpReply& http) {
  auto data = paid::unwrap_paid_model_reply(http);
  if (!data) return;
  switch (reply) {
    case 0:
      if (auto offers = paid::read_paid_model_offers(std::move(*data))) {
        for (const auto& offer : *offers) (void)types::encode_paid_model_option_value(offer);
      }
      break;
    case 1:
      (void)paid::check_wallet(*data);
      break;
    case 2:
      (void)paid::budget_allows_a_call(*data);
      (void)paid::budget_matches_configuration(*data, "7", 1, 1);
      break;
    case 3:
      (void)paid::check_recharge_options(*data);
      break;
    case 4:
      (void)paid::check_recharge_order(*data, kOrderId);
      break;
    default:
      (void)paid::read_call_ticket(std::move(*data));
      break;
  }
}

void read_chat_completion(HttpReply& http) {
  auto reply = paid::read_chat_completion_reply(http);
  if (!reply) return;
  (void)paid::check_chat_completion(*reply);
  (void)paid::normalize_token_usage(base::json_member_or_null(*reply, "usage"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes{data, size};
  if (bytes.size() < 2) return 0;
  const auto reply = fuzz::take_choice(bytes, 7);
  const int status = kStatuses[fuzz::take_choice(bytes, kStatuses.size())];
  // The enveloped requests end a 401 at its head; the chat completion reads every body.
  HttpReply http{.outcome = HttpOutcome::status_only, .status = status};
  if (reply == 6 || status != 401) {
    http.outcome = HttpOutcome::complete;
    http.body = fuzz::as_text(bytes);
  }
  if (reply == 6) {
    read_chat_completion(http);
  } else {
    read_enveloped(reply, http);
  }
  return 0;
}
