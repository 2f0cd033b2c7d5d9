/*
 * Reduces a model reply's usage to three counts that agree with each other, or to null as a whole,
 * so a partly valid usage is not passed on.
 */
#include "services/paid_model/normalize_token_usage.hpp"

#include <optional>

#include "base/json_number_checks.hpp"
#include "base/json_strict_equal.hpp"

namespace wendle::services::paid_model {
namespace {

constexpr std::uint64_t kMaxTokensOfOneKind = 100'000'000;

std::optional<std::uint64_t> count_of(const base::JsonValue& usage, const char* key) {
  return base::json_unsigned_integer(base::json_member_or_null(usage, key));
}

}  // namespace

base::JsonValue normalize_token_usage(const base::JsonValue& usage) {
  const auto prompt = count_of(usage, "prompt_tokens");
  const auto completion = count_of(usage, "completion_tokens");
  const auto total = count_of(usage, "total_tokens");
  if (!prompt || !completion || !total) return nullptr;
  // Checked before the sum, which therefore stays within 200,000,000 and cannot wrap. With 120 and
  // 30 the total must then be exactly 150.
  if (*prompt > kMaxTokensOfOneKind || *completion > kMaxTokensOfOneKind) return nullptr;
  if (*total != *prompt + *completion) return nullptr;
  return {{"completion_tokens", *completion}, {"prompt_tokens", *prompt}, {"total_tokens", *total}};
}

}  // namespace wendle::services::paid_model
