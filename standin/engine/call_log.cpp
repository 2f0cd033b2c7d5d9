/*
 * Appends one JSON line per recorded call to a file named by an environment variable. The log is
 * set up once with the secret that calls are expected to carry; recording then copies method,
 * metadata and remaining time into a record, encodes it and writes it under a mutex. Without a
 * file name the log still exists, but recording does nothing.
 */
#include "standin/engine/call_log.hpp"

#include <fcntl.h>

#include <array>
#include <chrono>
#include <optional>
#include <vector>

#include "base/base64.hpp"
#include "base/json_record.hpp"
#include "base/utf8.hpp"
#include "platform/environment_variable.hpp"
#include "platform/fd_io.hpp"

namespace wendle::standin {
namespace {

struct CallRecord {
  std::string method;
  std::vector<std::array<std::string, 2>> metadata;  // key, value
  std::optional<std::uint64_t> deadline_ms;
  std::optional<std::uint64_t> after_sequence;
};

}  // namespace
}  // namespace wendle::standin

// A specialization must stand in a namespace that encloses the template, so wendle::standin is
// closed before it and opened again after it.
template <>
struct wendle::base::JsonRecord<wendle::standin::CallRecord> {
  using R = wendle::standin::CallRecord;
  static constexpr auto spec = record<R>(
      "CallRecord", UnknownKeys::reject, required("method", &R::method),
      required("metadata", &R::metadata), optional("deadlineMs", &R::deadline_ms, WhenAbsent::omit),
      optional("afterSequence", &R::after_sequence, WhenAbsent::omit));
};

namespace wendle::standin {
namespace {

// The authorization value is replaced by a fixed text that tells only whether it matched, so
// neither the secret nor a wrong token reaches the file. Keys ending in "-bin" hold raw bytes in
// gRPC and are written as base64; other values are made valid UTF-8 for the JSON text.
std::string logged_value(std::string_view key, std::string_view value, const std::string& secret) {
  if (key == "authorization") {
    return value == "Bearer " + secret ? "Bearer [secret]" : "[not the secret]";
  }
  if (key.ends_with("-bin")) return base::base64_encode(value);
  return base::is_valid_utf8(value) ? std::string(value) : base::lossy_utf8(value);
}

}  // namespace

base::Result<std::unique_ptr<CallLog>> CallLog::from_environment(std::string secret) {
  auto file_name = platform::environment_variable(kCallLogVariable);
  platform::UniqueFd file;
  if (file_name && !file_name->empty()) {
    // Append mode keeps lines from earlier runs and puts each write at the end. A newly created
    // file is open to its owner only.
    file = platform::UniqueFd(
        ::open(file_name->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (!file) return base::fail("cannot open the call log " + *file_name);
  }
  return std::unique_ptr<CallLog>(new CallLog(std::move(file), std::move(secret)));
}

void CallLog::record(const grpc::GenericCallbackServerContext& context,
                     std::optional<std::uint64_t> after_sequence) {
  if (!file_) return;
  CallRecord record;
  record.method = context.method();
  record.after_sequence = after_sequence;
  for (const auto& [key, value] : context.client_metadata()) {
    std::string_view name(key.data(), key.size());
    record.metadata.push_back(
        {std::string(name),
         logged_value(name, std::string_view(value.data(), value.size()), secret_)});
  }
  auto deadline = context.deadline();
  // gRPC gives the largest time point when the client set no deadline; the field is then left out.
  // Otherwise the time left is logged, and a deadline already past becomes 0, as a negative count
  // would wrap in the unsigned field.
  if (deadline != std::chrono::system_clock::time_point::max()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::system_clock::now());
    record.deadline_ms = left.count() > 0 ? static_cast<std::uint64_t>(left.count()) : 0;
  }
  std::string line = base::encode_to_text(record) + "\n";
  // The line is encoded before the lock is taken, and the lock covers the whole write, so lines
  // from concurrent calls do not mix.
  std::lock_guard lock(mutex_);
  (void)platform::write_all(file_.get(), line);
}

}  // namespace wendle::standin
