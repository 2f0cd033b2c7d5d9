// The stand-in engine's script entries as the route tests write them: per method, the entries its
// calls take in order (see standin/engine/script/engine_script.hpp).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace wendle::editor::test_support {

// A script entry serving the next `calls` calls (every call when 0) with `member`.
inline std::string entry(std::string_view member, int calls = 0) {
  std::string out = "{";
  if (calls > 0) out += R"("calls": )" + std::to_string(calls) + ", ";
  return out + std::string(member) + "}";
}

// The method at `path` with its entries, as a member of the script's "methods".
inline std::string method(std::string_view path, std::initializer_list<std::string> entries) {
  std::string out = "\"" + std::string(path) + "\": [";
  for (const auto& item : entries) out += (out.back() == '[' ? "" : ", ") + item;
  return out + "]";
}

// Answers `message`, protobuf JSON of the method's reply type.
inline std::string reply(std::string_view message, int calls = 0) {
  return entry(R"("reply": )" + std::string(message), calls);
}

// Fails with gRPC `code` and no detail.
inline std::string failing(int code, int calls = 1) {
  return entry(R"("status": {"code": )" + std::to_string(code) + "}", calls);
}

// A GetOperation receipt in `state`, with `error` (an ErrorDetail as protobuf JSON) when given.
inline std::string receipt(std::string_view state, int calls = 1, std::string_view error = {}) {
  std::string message = R"({"state": ")" + std::string(state) + "\"";
  if (!error.empty()) message += R"(, "error": )" + std::string(error);
  return reply(message + "}", calls);
}

}  // namespace wendle::editor::test_support
