// A prepared deletion of a text source, waiting for the user's confirmation: as the prepare route
// answers it and as editor_source_delete_prepare returns it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_record.hpp"

namespace wendle::types {

struct SourceDeletePreparation {
  std::string confirmation_id;  // the ticket the delete commit must present
  std::uint64_t expires_in_seconds = 0;
  std::string artifact_revision_id;  // the preparation is bound to this revision
  std::uint64_t model_revision = 0;
  std::string source_id;
  std::string text_preview;
  std::uint64_t text_length = 0;  // of the whole text, in characters
  bool text_truncated = false;
  std::uint64_t known_invocation_count = 0;
  bool impact_complete = false;  // false: the real impact may exceed the known count
  std::vector<std::string> warnings;

  friend bool operator==(const SourceDeletePreparation&, const SourceDeletePreparation&) = default;
};

[[nodiscard]] base::JsonResult<SourceDeletePreparation> parse_source_delete_preparation(
    std::string_view text);

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::SourceDeletePreparation> {
  using R = wendle::types::SourceDeletePreparation;
  // clang-format off
  static constexpr auto spec = record<R>("SourceDeletePreparation", UnknownKeys::ignore,
      required("confirmationId", &R::confirmation_id),
      required("expiresInSeconds", &R::expires_in_seconds),
      required("artifactRevisionId", &R::artifact_revision_id),
      required("modelRevision", &R::model_revision),
      required("sourceId", &R::source_id),
      required("textPreview", &R::text_preview),
      required("textLength", &R::text_length),
      required("textTruncated", &R::text_truncated),
      required("knownInvocationCount", &R::known_invocation_count),
      required("impactComplete", &R::impact_complete),
      required("warnings", &R::warnings));
  // clang-format on
};

extern template std::string wendle::base::encode_to_text(
    const wendle::types::SourceDeletePreparation&);
