// The committed deletion of a text source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json_record.hpp"

namespace wendle::types {

struct SourceDeleteCommit {
  std::string artifact_revision_id;  // the revision the deletion produced
  std::uint64_t model_revision = 0;  // increasing count of the document model
  std::uint64_t file_size = 0;
  bool recovery_required = false;  // the state must be read again before work goes on
};

[[nodiscard]] base::JsonResult<SourceDeleteCommit> parse_source_delete_commit(
    std::string_view text);

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::SourceDeleteCommit> {
  using R = wendle::types::SourceDeleteCommit;
  // clang-format off
  static constexpr auto spec = record<R>("SourceDeleteCommit", UnknownKeys::ignore,
                                         required("artifactRevisionId", &R::artifact_revision_id),
                                         required("modelRevision", &R::model_revision),
                                         required("fileSize", &R::file_size),
                                         required("recoveryRequired", &R::recovery_required));
  // clang-format on
};
