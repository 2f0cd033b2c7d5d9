/*
 * Reads the metered service's model list and the account's wallet, checks both and joins them into
 * one JSON value. The list goes from raw JSON through decoding into typed offers and is written
 * out again from those, while the wallet stays JSON and is only tested. One bad element refuses
 * the whole list, and any failure ends the call with an error, never with half a result.
 */
#include "services/paid_model/paid_model_offers.hpp"

#include "base/json_number_checks.hpp"
#include "services/paid_model/paid_model_client.hpp"
#include "services/paid_model/paid_model_errors.hpp"

namespace wendle::services::paid_model {
namespace {

constexpr std::size_t kMaxModelNameBytes = 128;
constexpr std::string_view kWalletPath = "/api/model-paid/wallet";

// The upper bound is shared by every number of an offer; only the lowest value differs, 1 for ids,
// versions and limits, 0 for rates, so a free rate passes but a zero token limit does not.
constexpr bool within(std::int64_t value, std::int64_t lowest) {
  return value >= lowest && value <= base::kMaxSafeInteger;
}

// A missing member and one that is no integer both give nullopt, so check_wallet refuses them
// alike.
std::optional<std::int64_t> member_integer(const base::JsonValue& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  return base::json_signed_integer(*found);
}

}  // namespace

bool check_paid_model_option(const types::PaidModelOption& offer) {
  return within(offer.id, 1) && within(offer.version, 1) && within(offer.pricing_version, 1) &&
         (offer.provider == "glm" || offer.provider == "deepseek") && !offer.model.empty() &&
         offer.model.size() <= kMaxModelNameBytes && within(offer.max_input_tokens, 1) &&
         within(offer.max_output_tokens, 1) && within(offer.hit_rate, 0) &&
         within(offer.miss_rate, 0) && within(offer.output_rate, 0) &&
         within(offer.reservation_upper, 1);
}

bool is_not_micro_yuan(const base::JsonValue& value) {
  return !(value.is_string() && value.get_ref<const std::string&>() == "micro_yuan");
}

bool check_wallet(const base::JsonValue& wallet) {
  if (!wallet.is_object()) return false;
  const auto balance = member_integer(wallet, "balance");
  const auto frozen = member_integer(wallet, "frozen");
  const auto available = member_integer(wallet, "available");
  auto unit = wallet.find("currencyUnit");
  if (!balance || !frozen || !available || unit == wallet.end()) return false;
  // The first three tests bound both amounts before the subtraction, so it cannot overflow. A
  // balance of 500 with 120 frozen needs 380 available; 381 fails.
  return *frozen >= 0 && *frozen <= *balance && *balance <= base::kMaxSafeInteger &&
         *available == *balance - *frozen && !is_not_micro_yuan(*unit);
}

base::Result<std::vector<types::PaidModelOption>> read_paid_model_offers(base::JsonValue data) {
  if (!data.is_array()) return base::fail(kModelResponseInvalid, "the offers are not a list");
  // Counted before anything is reserved or decoded, so an oversized list costs no further work.
  if (data.size() > kMaxPaidModelOffers)
    return base::fail(kModelResponseInvalid, "too many offers");
  std::vector<types::PaidModelOption> offers;
  offers.reserve(data.size());
  for (auto& element : data) {
    auto offer = types::decode_paid_model_option(std::move(element));
    // The decoder's message is kept as detail, but the code becomes the one callers know for a bad
    // reply.
    if (!offer) return base::fail(kModelResponseInvalid, offer.error().message);
    if (!check_paid_model_option(*offer))
      return base::fail(kModelResponseInvalid, "an offer out of its bounds");
    offers.push_back(std::move(*offer));
  }
  return offers;
}

base::Result<base::JsonValue> list_paid_model_options(const account::AuthTokenStorage& storage) {
  auto data = call_paid_model_api(storage, "GET", kWatermarkModelListPath, std::nullopt);
  if (!data) return base::fail(std::move(data.error()));
  auto offers = read_paid_model_offers(std::move(*data));
  if (!offers) return base::fail(std::move(offers.error()));
  auto wallet = call_paid_model_api(storage, "GET", kWalletPath, std::nullopt);
  if (!wallet) return base::fail(std::move(wallet.error()));
  if (!check_wallet(*wallet))
    return base::fail(kModelResponseInvalid, "the wallet breaks its rules");

  base::JsonValue models = base::JsonValue::array();
  for (const auto& offer : *offers) models.push_back(types::encode_paid_model_option_value(offer));
  return base::JsonValue{{"models", std::move(models)}, {"wallet", std::move(*wallet)}};
}

}  // namespace wendle::services::paid_model
