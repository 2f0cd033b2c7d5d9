// The icon picker's request: fetch one icon by its full name, or search the public icon
// catalogue page by page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json_record.hpp"
#include "types/record_io.hpp"

namespace wendle::types {

// With `name` present the search fields play no part. The command builds its path from the
// fields; the record is never written back.
struct IconifyRequest {
  std::optional<std::string> query;
  std::optional<std::string> prefix;    // the collection; none searches all of them
  std::optional<std::string> style;     // none is "all"
  std::optional<std::uint64_t> offset;  // of the first item wanted; none is 0
  std::optional<std::string> name;      // collection, ":" and icon

  friend bool operator==(const IconifyRequest&, const IconifyRequest&) = default;
};

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::IconifyRequest> {
  using R = wendle::types::IconifyRequest;
  // clang-format off
  static constexpr auto spec = record<R>("IconifyRequest", UnknownKeys::reject,
      optional("query", &R::query),
      optional("prefix", &R::prefix),
      optional("style", &R::style),
      optional<SizeCodec>("offset", &R::offset),
      optional("name", &R::name));
  // clang-format on
};

// Only from_value exists: the record has no written form.
extern template struct wendle::types::RecordIo<wendle::types::IconifyRequest>;
