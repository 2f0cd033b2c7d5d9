// The editing session a document was opened as, as the session routes answer it and as the
// open and blank-session commands return it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json_record.hpp"

namespace wendle::types {

struct EditorSession {
  std::string session_id;            // valid only in the sidecar instance that created it
  std::string document_id;           // the logical document, not a revision
  std::string artifact_revision_id;  // the immutable revision now open
  std::uint64_t page_count = 0;
  std::uint64_t file_size = 0;
};

[[nodiscard]] base::JsonResult<EditorSession> parse_editor_session(std::string_view text);

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::EditorSession> {
  using R = wendle::types::EditorSession;
  // clang-format off
  static constexpr auto spec = record<R>("EditorSession", UnknownKeys::ignore,
                                         required("sessionId", &R::session_id),
                                         required("documentId", &R::document_id),
                                         required("artifactRevisionId", &R::artifact_revision_id),
                                         required("pageCount", &R::page_count),
                                         required("fileSize", &R::file_size));
  // clang-format on
};
