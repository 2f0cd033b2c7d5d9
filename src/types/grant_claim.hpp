// The claim that the sidecar's agent sends over the grant listener to take up the one metered call
// granted to its run.
#pragma once

#include <string>
#include <string_view>

#include "base/json_record.hpp"

namespace wendle::types {

struct Claim {
  std::string grant_id;
  std::string run_id;
  std::string nonce;  // the one-time value made for the run
  friend bool operator==(const Claim&, const Claim&) = default;
};

// Reads a claim from the frame's text: an object with exactly the three keys in any order (an
// unknown key, a repeated key or a value that is not a string is refused) or an array of the
// three strings; only white space may follow.
[[nodiscard]] base::JsonResult<Claim> parse_claim(std::string_view text);

}  // namespace wendle::types

namespace wendle::base {

// clang-format off
template <>
struct JsonRecord<types::Claim> {
  using R = types::Claim;
  static constexpr auto spec = record<R>("Claim", UnknownKeys::reject,
      required("grantId", &R::grant_id),
      required("runId", &R::run_id),
      required("nonce", &R::nonce));
};
// clang-format on

}  // namespace wendle::base
