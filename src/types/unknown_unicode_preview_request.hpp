// The preview of repairing a text source whose character codes have no known Unicode meaning:
// its text replaced by what the user typed, written in a font of the local library.
#pragma once

#include <cstdint>
#include <string>

#include "base/json_record.hpp"
#include "types/record_io.hpp"

namespace wendle::types {

// The sidecar judges identifiers, revisions and texts; an empty text decodes.
struct UnknownUnicodePreviewRequest {
  std::uint64_t page = 0;     // from 0; wider than the protocol's, which the codec checks
  std::string source_id;      // issued by the sidecar, not a path
  std::string revision;       // of the object the source belongs to, not the artifact revision
  std::string text;           // the replacement
  std::string font_asset_id;  // a font of the local library

  friend bool operator==(const UnknownUnicodePreviewRequest&,
                         const UnknownUnicodePreviewRequest&) = default;
};

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::UnknownUnicodePreviewRequest> {
  using R = wendle::types::UnknownUnicodePreviewRequest;
  // clang-format off
  static constexpr auto spec = record<R>("UnknownUnicodePreviewRequest", UnknownKeys::reject,
      required<SizeCodec>("page", &R::page),
      required("sourceId", &R::source_id),
      required("revision", &R::revision),
      required("text", &R::text),
      required("fontAssetId", &R::font_asset_id));
  // clang-format on
};

extern template struct wendle::types::RecordIo<wendle::types::UnknownUnicodePreviewRequest>;
