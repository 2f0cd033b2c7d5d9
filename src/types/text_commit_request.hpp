// The request that commits a preview: of text and object edits and layer changes, of page
// operations, or of an unknown-character repair. The front end sends the preview id alone.
#pragma once

#include <string>

#include "base/json_record.hpp"
#include "types/record_io.hpp"

namespace wendle::types {

// Identifiers are not checked here; the sidecar accepts a preview only for the revision it was
// made for and while it is valid.
struct TextCommitRequest {
  std::string preview_id;
  bool accept_warnings = false;  // the user's confirmation; never overrides a hard check

  friend bool operator==(const TextCommitRequest&, const TextCommitRequest&) = default;
};

}  // namespace wendle::types

// `acceptWarnings` is always written, false when it was not given; null is refused. In array
// form it may be left off.
template <>
struct wendle::base::JsonRecord<wendle::types::TextCommitRequest> {
  using R = wendle::types::TextCommitRequest;
  // clang-format off
  static constexpr auto spec = record<R>("TextCommitRequest", UnknownKeys::ignore,
      required("previewId", &R::preview_id),
      defaulted("acceptWarnings", &R::accept_warnings, +[] { return false; }));
  // clang-format on
};

extern template struct wendle::types::RecordIo<wendle::types::TextCommitRequest>;
