// The maker's answer to the update check, and the check's result for the front end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_record.hpp"

namespace wendle::types {

struct Upgrade {
  std::string version;
  std::uint64_t version_num = 0;
  std::string bundle;
  std::string download_url;  // kept by the update state and opened from there, never sent on
  std::string prompt;
  bool force = false;
  friend bool operator==(const Upgrade&, const Upgrade&) = default;
};

struct CheckData {
  bool is_upgrade = false;
  std::optional<Upgrade> upgrade;
  friend bool operator==(const CheckData&, const CheckData&) = default;
};

struct CheckResponse {
  std::int64_t code = 0;  // 0 is success
  std::optional<CheckData> data;
  friend bool operator==(const CheckResponse&, const CheckResponse&) = default;
};

struct UpdateCheckResult {
  std::string current_version;
  std::optional<Upgrade> upgrade;  // none when no upgrade is offered
  friend bool operator==(const UpdateCheckResult&, const UpdateCheckResult&) = default;
};

// Reads a whole reply body: one record, then only white space.
[[nodiscard]] base::JsonResult<CheckResponse> parse_check_response(std::string_view body);

// Compact text for the front end, without the download link.
std::string encode_update_check_result(const UpdateCheckResult& result);

}  // namespace wendle::types

namespace wendle::base {

// clang-format off
template <>
struct JsonRecord<types::Upgrade> {
  using R = types::Upgrade;
  static constexpr auto spec = record<R>("Upgrade", UnknownKeys::ignore,
      required("version", &R::version),
      required("version_num", &R::version_num),
      required("bundle", &R::bundle),
      never_written(required("download_url", &R::download_url)),
      defaulted("prompt", &R::prompt, +[] { return std::string(); }),
      defaulted("force", &R::force, +[] { return false; }));
};

template <>
struct JsonRecord<types::CheckData> {
  using R = types::CheckData;
  static constexpr auto spec = record<R>("CheckData", UnknownKeys::ignore,
      required("is_upgrade", &R::is_upgrade),
      optional("upgrade", &R::upgrade));
};

template <>
struct JsonRecord<types::CheckResponse> {
  using R = types::CheckResponse;
  static constexpr auto spec = record<R>("CheckResponse", UnknownKeys::ignore,
      required("code", &R::code),
      optional("data", &R::data));
};

template <>
struct JsonRecord<types::UpdateCheckResult> {
  using R = types::UpdateCheckResult;
  static constexpr auto spec = record<R>("UpdateCheckResult", UnknownKeys::ignore,
      required("currentVersion", &R::current_version),
      optional("upgrade", &R::upgrade));
};
// clang-format on

}  // namespace wendle::base
