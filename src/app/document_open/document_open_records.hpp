// What the front end sees of the document-open queue: one request per queued document, and the
// inbox that lists them with the pending notice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json_record.hpp"

namespace wendle::app {

struct DocumentOpenRequest {
  std::string id;         // a version-4 UUID, hyphenated lower case; unique in the queue
  std::string file_name;  // final component of the canonical path, invalid UTF-8 replaced
  std::uint64_t delivery = 1;
  bool pending = true;  // a delivery waits for a tab to acknowledge it
  // The canonical path, so that the tab can show where the file is and a first save can propose
  // it; none when the path is not valid UTF-8 (a lossy copy would name another file).
  std::optional<std::string> path;
  friend bool operator==(const DocumentOpenRequest&, const DocumentOpenRequest&) = default;
};

struct DocumentOpenInbox {
  std::vector<DocumentOpenRequest> requests;  // in queue order
  std::optional<std::string> notice;          // the code of the last failed enqueue, reported once
};

}  // namespace wendle::app

template <>
struct wendle::base::JsonRecord<wendle::app::DocumentOpenRequest> {
  using R = wendle::app::DocumentOpenRequest;
  static constexpr auto spec =
      record<R>("DocumentOpenRequest", UnknownKeys::ignore, required("id", &R::id),
                required("fileName", &R::file_name), required("delivery", &R::delivery),
                required("pending", &R::pending), optional("path", &R::path));
};

template <>
struct wendle::base::JsonRecord<wendle::app::DocumentOpenInbox> {
  using R = wendle::app::DocumentOpenInbox;
  static constexpr auto spec =
      record<R>("DocumentOpenInbox", UnknownKeys::ignore, required("requests", &R::requests),
                optional("notice", &R::notice));
};
