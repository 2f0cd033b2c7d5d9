// The per-path script: for each request path (as received, query left out), the replies to send
// in order; once a path's list is used up, the path answers as it does by default.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "scripted_reply.hpp"

namespace wendle::standin::maker {

class PathScript {
 public:
  // Replaces the whole script with {"<path>": [entry, ...], ...}. Throws, keeping the old
  // script, when the text is not such an object.
  void replace(const nlohmann::json& script);

  // The next scripted reply for `path`, taken off its list.
  std::optional<ScriptedReply> next(const std::string& path);

 private:
  std::mutex mutex_;
  std::map<std::string, std::deque<ScriptedReply>> replies_;
};

}  // namespace wendle::standin::maker
