// The start of a Word conversion: which pages of which revision, the target format and the
// conversion options. The request carries its own operation identity (requestId) and expected
// revision, which the router takes from the body.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json_record.hpp"
#include "types/record_io.hpp"

namespace wendle::types {

// Values are passed on unchecked; the codec and the sidecar judge them.
struct WordOptions {
  std::string mode;           // "preserve" or "reflow"
  bool allow_raster = false;  // whether page images may stand in for editable content
  bool require_visual = false;

  friend bool operator==(const WordOptions&, const WordOptions&) = default;
};

struct WordRequest {
  std::string request_id;  // a start repeated with the same id must carry the same input
  std::string expected_revision;
  std::vector<std::uint64_t> pages;  // from 1
  std::string format;                // "word"
  WordOptions options;
  std::optional<std::string> style_id;  // a Word style imported into this session

  friend bool operator==(const WordRequest&, const WordRequest&) = default;
};

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::WordOptions> {
  using R = wendle::types::WordOptions;
  // clang-format off
  static constexpr auto spec = record<R>("WordOptions", UnknownKeys::reject,
                                         required("mode", &R::mode),
                                         required("allowRaster", &R::allow_raster),
                                         required("requireVisual", &R::require_visual));
  // clang-format on
};

// A style that is none is left out, never written as null.
template <>
struct wendle::base::JsonRecord<wendle::types::WordRequest> {
  using R = wendle::types::WordRequest;
  // clang-format off
  static constexpr auto spec = record<R>("WordRequest", UnknownKeys::reject,
      required("requestId", &R::request_id),
      required("expectedRevision", &R::expected_revision),
      required<ListCodec<SizeCodec>>("pages", &R::pages),
      required("format", &R::format),
      required("options", &R::options),
      optional("styleId", &R::style_id, WhenAbsent::omit));
  // clang-format on
};

extern template struct wendle::types::RecordIo<wendle::types::WordRequest>;
