/*
 * Lists recharge options, creates orders and asks for their payment state, each through one
 * call_recharge_api exchange. What the caller supplies is tested before anything is sent, and the
 * reply is tested before it is returned as the JSON that came. check_recharge_order is the shared
 * core: it judges single orders as well as each pending order inside the options. It needs the id
 * the caller expects, so a well-formed reply about another order is refused too.
 */
#include "services/paid_model/recharge_orders.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "base/base64.hpp"
#include "base/image_signatures.hpp"
#include "base/json_number_checks.hpp"
#include "base/json_strict_equal.hpp"
#include "services/paid_model/paid_model_client.hpp"
#include "services/paid_model/paid_model_errors.hpp"

namespace wendle::services::paid_model {
namespace {

constexpr std::array<std::int64_t, 4> kAllowedAmounts = {5'000'000, 20'000'000, 50'000'000,
                                                         100'000'000};
constexpr std::size_t kMinOrderIdBytes = 16;
constexpr std::size_t kMaxOrderIdBytes = 32;
constexpr std::size_t kMaxPendingOrders = 10;
constexpr std::string_view kOrdersPath = "/api/model-paid/recharge/orders";

constexpr std::string_view kPngDataUrlPrefix = "data:image/png;base64,";
// More than the 24 bytes that the signature and size comparisons read, so their spans stay within
// the decoded image.
constexpr std::size_t kMinPngBytes = 25;
constexpr std::size_t kMaxPngBytes = 32'768;
// The first chunk's width and height, both 256, as 32-bit big-endian integers (bytes 16 to 23).
constexpr std::array<std::uint8_t, 8> kWidthAndHeight256 = {0, 0, 1, 0, 0, 0, 1, 0};

bool is_ascii_letter_or_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

const std::string* member_string(const base::JsonValue& value, const char* key) {
  const base::JsonValue& member = base::json_member_or_null(value, key);
  return member.is_string() ? &member.get_ref<const std::string&>() : nullptr;
}

// The length test must come before the spans are taken, since first(8) and subspan(16, 8) need at
// least 24 bytes. Only the signature and the two dimensions are compared; the rest of the picture
// is not decoded.
bool is_payment_qr_image(std::string_view text) {
  if (!text.starts_with(kPngDataUrlPrefix)) return false;
  auto image = base::base64_decode(text.substr(kPngDataUrlPrefix.size()));
  if (!image || image->size() < kMinPngBytes || image->size() > kMaxPngBytes) return false;
  // The image's bytes are unsigned, so without this cast the signature's first byte, 0x89, would
  // be 137 on one side and -119 on the other where char is signed, and the two would never match.
  const auto as_char = [](std::uint8_t byte) { return static_cast<char>(byte); };
  return std::ranges::equal(std::span(*image).first(8), base::kPngSignature, {}, as_char) &&
         std::ranges::equal(std::span(*image).subspan(16, 8), kWidthAndHeight256);
}

// The QR image is examined only when it is a string of at least one character.
bool qr_image_passes(const base::JsonValue& order) {
  const std::string* image = member_string(order, "qrImage");
  return image == nullptr || image->empty() || is_payment_qr_image(*image);
}

bool is_order_state(const std::string* state) {
  return state != nullptr &&
         (*state == "paid" || *state == "closed" || *state == "pending" || *state == "prepared");
}

bool is_pending_state(const std::string* state) {
  return state != nullptr && (*state == "prepared" || *state == "pending");
}

// Four entries, each on sale and no two alike, can only be the four amounts, in whatever order.
// The list 5, 5, 20 and 50 million passes the size and sale tests, but the set ends with three
// entries and the list is refused.
bool amounts_are_those_on_sale(const base::JsonValue& amounts) {
  if (amounts.size() != kAllowedAmounts.size()) return false;
  std::set<std::int64_t> seen;
  for (const auto& amount : amounts) {
    if (!is_allowed_recharge_amount(amount)) return false;
    // The dereference relies on the test above, which is true only when the value reads as an
    // integer.
    seen.insert(*base::json_signed_integer(amount));
  }
  return seen.size() == kAllowedAmounts.size();
}

// Each order is checked against its own id, so the id comparison in check_recharge_order holds
// trivially here and what counts is the id's form and the other members. The state is narrowed
// first, because that function would also accept "paid" and "closed".
bool pending_orders_pass(const base::JsonValue& orders) {
  if (orders.size() > kMaxPendingOrders) return false;
  std::set<std::string> seen;
  for (const auto& order : orders) {
    const std::string* id = member_string(order, "orderId");
    if (id == nullptr || !seen.insert(*id).second) return false;
    if (!is_pending_state(member_string(order, "state"))) return false;
    if (!check_recharge_order(order, *id)) return false;
  }
  return true;
}

}  // namespace

bool is_allowed_recharge_amount(std::int64_t amount) {
  return std::ranges::find(kAllowedAmounts, amount) != kAllowedAmounts.end();
}

bool is_allowed_recharge_amount(const base::JsonValue& value) {
  const auto amount = base::json_signed_integer(value);
  return amount && is_allowed_recharge_amount(*amount);
}

bool is_valid_recharge_order_id(std::string_view id) {
  return id.size() >= kMinOrderIdBytes && id.size() <= kMaxOrderIdBytes &&
         std::ranges::all_of(id, is_ascii_letter_or_digit);
}

bool check_recharge_order(const base::JsonValue& value, std::string_view order_id) {
  const std::string* id = member_string(value, "orderId");
  // Equality is tested along with the form of order_id, so one form check covers both the expected
  // id and the received one.
  if (id == nullptr || *id != order_id || !is_valid_recharge_order_id(order_id)) return false;
  if (!is_allowed_recharge_amount(base::json_member_or_null(value, "amount"))) return false;
  const std::string* state = member_string(value, "state");
  if (!is_order_state(state)) return false;
  const base::JsonValue& credited = base::json_member_or_null(value, "credited");
  // is_order_state has already refused a null pointer, so the state can be dereferenced. "paid"
  // with credited false fails, and so does "closed" with credited true.
  if (!credited.is_boolean() || credited.get<bool>() != (*state == "paid")) return false;
  const auto expires_at = base::json_signed_integer(base::json_member_or_null(value, "expiresAt"));
  // The expiry is not compared with the clock, so an order whose time has passed can still be
  // read, for instance to learn that it was closed.
  if (!expires_at || *expires_at <= 0) return false;
  return qr_image_passes(value);
}

bool check_recharge_options(const base::JsonValue& value) {
  const base::JsonValue& amounts = base::json_member_or_null(value, "amounts");
  const base::JsonValue& pending = base::json_member_or_null(value, "pendingOrders");
  if (!amounts.is_array() || !pending.is_array()) return false;
  if (!pending_orders_pass(pending)) return false;
  const base::JsonValue& enabled = base::json_member_or_null(value, "enabled");
  if (!enabled.is_boolean()) return false;
  const std::string* unit = member_string(value, "currencyUnit");
  if (unit == nullptr || *unit != "micro_yuan") return false;
  if (!amounts_are_those_on_sale(amounts)) return false;
  // An open recharge may have pending orders or none; a closed one with even a single pending
  // order contradicts itself and is refused.
  return enabled.get<bool>() || pending.empty();
}

base::Result<base::JsonValue> recharge_options(const account::AuthTokenStorage& storage) {
  auto options =
      call_recharge_api(storage, "GET", "/api/model-paid/recharge/options", std::nullopt);
  if (!options) return options;
  if (!check_recharge_options(*options))
    return base::fail(kModelResponseInvalid, "the recharge options break their rules");
  return options;
}

base::Result<base::JsonValue> prepare_recharge_order(const account::AuthTokenStorage& storage,
                                                     const types::RechargePreparation& request) {
  // Tested again here whatever the caller did before, so no order is created without the
  // confirmation flag.
  if (!request.confirmed || !is_allowed_recharge_amount(request.amount) ||
      !is_valid_recharge_order_id(request.order_id))
    return base::fail(kModelRechargeConfirmationRequired);
  auto order = call_recharge_api(storage, "POST", kOrdersPath,
                                 types::RecordIo<types::RechargePreparation>::to_value(request));
  if (!order) return order;
  if (!check_recharge_order(*order, request.order_id))
    return base::fail(kModelResponseInvalid, "the reply is no order for the id sent");
  // check_recharge_order accepts any amount on sale, so this comparison ties the order to the one
  // asked for: a request for 20,000,000 answered with 50,000,000 passes above and stops here. The
  // member is known to exist by now, so at() finds it.
  if (base::json_signed_integer(order->at("amount")) != request.amount)
    return base::fail(kModelResponseInvalid, "the order names another amount");
  return order;
}

base::Result<base::JsonValue> check_recharge_order_state(const account::AuthTokenStorage& storage,
                                                         std::string_view order_id) {
  // The id becomes part of the request path, so its form must be settled first; with letters and
  // digits only, it cannot add a separator or a query.
  if (!is_valid_recharge_order_id(order_id)) return base::fail(kModelRequestInvalid);
  auto order = call_recharge_api(storage, "POST",
                                 std::string(kOrdersPath) + "/" + std::string(order_id) + "/check",
                                 std::nullopt);
  if (!order) return order;
  if (!check_recharge_order(*order, order_id))
    return base::fail(kModelResponseInvalid, "the reply is no order for the id sent");
  return order;
}

}  // namespace wendle::services::paid_model
