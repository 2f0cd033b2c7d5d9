// Reading a paid model offer, compiled once here.
#include "types/paid_model_option.hpp"

namespace wendle::types {

base::JsonResult<PaidModelOption> decode_paid_model_option(base::JsonValue&& value) {
  return base::decode_from_value<PaidModelOption>(std::move(value));
}

base::JsonValue encode_paid_model_option_value(const PaidModelOption& offer) {
  return base::encode_to_value(offer);
}

}  // namespace wendle::types
