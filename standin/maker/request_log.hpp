// Every request the stand-in received, in order of arrival, for tests to read back.
#pragma once

#include <httplib.h>

#include <mutex>
#include <nlohmann/json.hpp>

namespace wendle::standin::maker {

class RequestLog {
 public:
  // Records {"method", "path", "query" (the raw text after "?"), "headers" ([[name, value], ...]
  // as received), "body" (text; bytes that are not UTF-8 replaced)}.
  void add(const httplib::Request& request);

  // The entries so far, as one JSON array.
  nlohmann::json entries();

 private:
  std::mutex mutex_;
  nlohmann::json entries_ = nlohmann::json::array();
};

}  // namespace wendle::standin::maker
