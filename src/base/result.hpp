// The program's one result type. A failure carries the code text that the front end receives
// (for example "editor_response_stale" or "invalid args `x` for command `y`: ...") and, when there
// is more to say, a detail for diagnostics that is never sent to the front end.
//
// Functions that return a Result are marked [[nodiscard]]: a failure must be handled or passed on.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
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
[[nodiscard]] inline std::unexpected<Error> fail(Error error) {
  return std::unexpected(std::move(error));
}

// The same for results whose error is of another type (the JSON reader's, the call layer's, the
// message codec's), so that every failure in the program is passed on with one word.
template <class E>
requires(!std::is_convertible_v<E, std::string_view> &&
         !std::is_same_v<std::remove_cvref_t<E>, Error>)
    [[nodiscard]] std::unexpected<std::remove_cvref_t<E>> fail(E&& error) {
  return std::unexpected<std::remove_cvref_t<E>>(std::forward<E>(error));
}

// The next step of a linear chain: `step(value)` (itself a Result) when `result` holds a value,
// else its failure. GCC 12's std::expected lacks the member forms, so the chain uses these.
template <class T, class Step>
[[nodiscard]] auto and_then(Result<T> result, Step&& step) {
  using Next =
      std::remove_cvref_t<decltype(std::invoke(std::forward<Step>(step), std::move(*result)))>;
  if (!result) return Next(std::unexpect, std::move(result.error()));
  return std::invoke(std::forward<Step>(step), std::move(*result));
}

// The value mapped by `map` when `result` holds one, else its failure.
template <class T, class Map>
[[nodiscard]] auto transform(Result<T> result, Map&& map) {
  using Value =
      std::remove_cvref_t<decltype(std::invoke(std::forward<Map>(map), std::move(*result)))>;
  if (!result) return Result<Value>(std::unexpect, std::move(result.error()));
  return Result<Value>(std::invoke(std::forward<Map>(map), std::move(*result)));
}

}  // namespace wendle::base
