/*
 * Holds a queue of replies for each path behind a mutex; a new script replaces all queues at once.
 */
#include "path_script.hpp"

#include <stdexcept>

namespace wendle::standin::maker {

void PathScript::replace(const nlohmann::json& script) {
  if (!script.is_object()) throw std::invalid_argument("the script must be an object");
  // Built aside, so an entry that throws leaves the current script in place. A path with an empty
  // list gets no queue.
  std::map<std::string, std::deque<ScriptedReply>> replies;
  for (const auto& [path, entries] : script.items()) {
    if (!entries.is_array()) throw std::invalid_argument("the entries of a path form an array");
    for (const auto& entry : entries) replies[path].push_back(parse_scripted_reply(entry));
  }
  std::lock_guard lock(mutex_);
  replies_ = std::move(replies);
}

std::optional<ScriptedReply> PathScript::next(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto found = replies_.find(path);
  // A used-up queue stays in the map, hence the check for empty.
  if (found == replies_.end() || found->second.empty()) return std::nullopt;
  ScriptedReply reply = std::move(found->second.front());
  found->second.pop_front();
  return reply;
}

}  // namespace wendle::standin::maker
