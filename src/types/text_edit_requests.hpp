// The requests of the text-editing flow that carry a text or edit operations: whether a text fits
// a box (preflight), the preview of a batch of pending edits, and whether existing text sources
// can be rewritten with their own font (source check). Each is written back as the body of its
// route, which turns it into the protocol message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json_record.hpp"
#include "types/record_io.hpp"
#include "types/text_preview_operation.hpp"

namespace wendle::types {

// Integer fields are wider than the protocol's; the payload codec checks ranges and literals.
struct TextPreflightRequest {
  std::uint64_t page = 0;  // from 0
  Quad bbox{};             // page coordinates, not screen pixels
  std::string text;
  std::string font_asset_id;          // a font of the local library, not a path
  double font_size = 0;               // points
  std::optional<double> line_height;  // a factor; none leaves it to the sidecar
  std::optional<std::int32_t> rotation;
  std::optional<base::Point> origin;
  std::optional<double> angle_degrees;
  std::optional<std::string> overflow;  // "reject" or "shrink_to_fit" for the protocol

  friend bool operator==(const TextPreflightRequest&, const TextPreflightRequest&) = default;
};

// The batch keeps its order: the sidecar names a failing operation by its index in it.
struct TextPreviewRequest {
  std::vector<TextPreviewOperation> operations;

  friend bool operator==(const TextPreviewRequest&, const TextPreviewRequest&) = default;
};

// One operation for the block being edited, or a batch during search and replace. The route
// checks the batch whenever `operations` is present (even empty) and the single operation
// otherwise.
struct SourceTextCheckRequest {
  std::string expected_revision;  // the document's current artifact revision
  std::optional<TextPreviewOperation> operation;
  std::optional<std::vector<TextPreviewOperation>> operations;

  friend bool operator==(const SourceTextCheckRequest&, const SourceTextCheckRequest&) = default;
};

}  // namespace wendle::types

// Fields that are none are left out. `origin` is read but never written: the protocol's preflight
// message has no such field, and the payload codec refuses keys a message does not name, so
// writing it would fail every preflight that carries it.
template <>
struct wendle::base::JsonRecord<wendle::types::TextPreflightRequest> {
  using R = wendle::types::TextPreflightRequest;
  static constexpr auto kOmit = WhenAbsent::omit;
  // clang-format off
  static constexpr auto spec = record<R>("TextPreflightRequest", UnknownKeys::ignore,
      required<SizeCodec>("page", &R::page),
      required("bbox", &R::bbox),
      required("text", &R::text),
      required("fontAssetId", &R::font_asset_id),
      required("fontSize", &R::font_size),
      optional("lineHeight", &R::line_height, kOmit),
      optional("rotation", &R::rotation, kOmit),
      never_written(optional("origin", &R::origin, kOmit)),
      optional("angleDegrees", &R::angle_degrees, kOmit),
      optional("overflow", &R::overflow, kOmit));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::TextPreviewRequest> {
  using R = wendle::types::TextPreviewRequest;
  static constexpr auto spec =
      record<R>("TextPreviewRequest", UnknownKeys::ignore, required("operations", &R::operations));
};

template <>
struct wendle::base::JsonRecord<wendle::types::SourceTextCheckRequest> {
  using R = wendle::types::SourceTextCheckRequest;
  static constexpr auto kOmit = WhenAbsent::omit;
  // clang-format off
  static constexpr auto spec = record<R>("SourceTextCheckRequest", UnknownKeys::reject,
      required("expectedRevision", &R::expected_revision),
      optional("operation", &R::operation, kOmit),
      optional("operations", &R::operations, kOmit));
  // clang-format on
};

extern template struct wendle::types::RecordIo<wendle::types::TextPreflightRequest>;
extern template struct wendle::types::RecordIo<wendle::types::TextPreviewRequest>;
extern template struct wendle::types::RecordIo<wendle::types::SourceTextCheckRequest>;
