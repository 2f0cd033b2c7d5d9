// The program's one result type. A failure carries the code text that the front end receives
// (for example "editor_response_stale" or "invalid args `x` for command `y`: ...") and, when there
// is more to say, a detail for diagnostics that is never sent to the front end.
//
// Functions that return a Result are marked [[nodiscard]]: a failure must be handled or passed on.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace wendle::base {

struct Error {
  std::string code;
  std::string detail;

  friend bool operator==(const Error&, const Error&) = default;
};

template <class T = void>
using Result = std::expected<T, Error>;

[[nodiscard]] inline std::unexpected<Error> fail(std::string code, std::string detail = {}) {
  return std::unexpected(Error{std::move(code), std::move(detail)});
}

[[nodiscard]] inline std::unexpected<Error> fail(std::string_view code, std::string detail = {}) {
  return fail(std::string(code), std::move(detail));
}

[[nodiscard]] inline std::unexpected<Error> fail(const char* code, std::string detail = {}) {
  return fail(std::string(code), std::move(detail));
}

// Passes another result's failure on unchanged.
[[nodiscard]] inline std::unexpected<Error> fail(Error error) { return std::unexpected(std::move(error)); }

}  // namespace wendle::base
