// An available upgrade and the answer of the update check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

struct UpdateCheckResult {
  std::string current_version;
  std::optional<Upgrade> upgrade;  // none when no upgrade is offered
  friend bool operator==(const UpdateCheckResult&, const UpdateCheckResult&) = default;
};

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
      required("prompt", &R::prompt),
      required("force", &R::force));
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
