#include "request_log.hpp"

#include <array>
#include <string_view>

namespace wendle::standin::maker {
namespace {

// The library adds these to the headers of every request it receives.
bool added_by_library(std::string_view name) {
  constexpr std::array<std::string_view, 4> kAdded = {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR",
                                                      "LOCAL_PORT"};
  return std::ranges::find(kAdded, name) != kAdded.end();
}

std::string utf8_text(const std::string& bytes) {
  // A round trip through the dumper's replacing mode turns any byte sequence into valid text.
  return nlohmann::json::parse(
             nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
      .get<std::string>();
}

}  // namespace

void RequestLog::add(const httplib::Request& request) {
  nlohmann::json headers = nlohmann::json::array();
  for (const auto& [name, value] : request.headers) {
    if (!added_by_library(name)) headers.push_back({utf8_text(name), utf8_text(value)});
  }
  const auto question = request.target.find('?');
  nlohmann::json entry = {
      {"method", request.method},
      {"path", utf8_text(request.path)},
      {"query",
       question == std::string::npos ? "" : utf8_text(request.target.substr(question + 1))},
      {"headers", std::move(headers)},
      {"body", utf8_text(request.body)}};
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
}

nlohmann::json RequestLog::entries() {
  std::lock_guard lock(mutex_);
  return entries_;
}

}  // namespace wendle::standin::maker
