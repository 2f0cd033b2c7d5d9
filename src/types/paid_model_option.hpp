// A paid model that the metered model service offers for the watermark AI, with its prices, as the
// maker's API lists it.
#pragma once

#include <cstdint>
#include <string>

#include "base/json_record.hpp"

namespace wendle::types {

struct PaidModelOption {
  // `id`, `version` and `pricing_version` go back with a fee authorization and an AI preparation
  // (`id` as `configId`), so that the maker charges by the offer the user saw.
  std::int64_t id = 0;
  std::int64_t version = 0;
  std::int64_t pricing_version = 0;
  std::string provider;
  std::string model;
  bool vision_supported = false;  // takes page images: fewer pages per request, discovery mode
  std::int64_t max_input_tokens = 0;
  std::int64_t max_output_tokens = 0;
  std::int64_t hit_rate = 0;
  std::int64_t miss_rate = 0;
  std::int64_t output_rate = 0;
  std::int64_t reservation_upper = 0;  // micro-yuan reserved at most for one call
  friend bool operator==(const PaidModelOption&, const PaidModelOption&) = default;
};

// One offer read out of a reply value in object or array form. The value is used up: its strings
// move into the record.
[[nodiscard]] base::JsonResult<PaidModelOption> decode_paid_model_option(base::JsonValue&& value);

// The offer as an object with exactly its twelve members.
base::JsonValue encode_paid_model_option_value(const PaidModelOption& offer);

}  // namespace wendle::types

namespace wendle::base {

// clang-format off
template <>
struct JsonRecord<types::PaidModelOption> {
  using R = types::PaidModelOption;
  static constexpr auto spec = record<R>("PaidModelOption", UnknownKeys::ignore,
      required("id", &R::id),
      required("version", &R::version),
      required("pricingVersion", &R::pricing_version),
      required("provider", &R::provider),
      required("model", &R::model),
      required("visionSupported", &R::vision_supported),
      required("maxInputTokens", &R::max_input_tokens),
      required("maxOutputTokens", &R::max_output_tokens),
      required("hitRate", &R::hit_rate),
      required("missRate", &R::miss_rate),
      required("outputRate", &R::output_rate),
      required("reservationUpper", &R::reservation_upper));
};
// clang-format on

}  // namespace wendle::base
