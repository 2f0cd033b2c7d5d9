/*
 * Appends one JSON line for a call to the file the environment names, or does nothing when it
 * names none. from_environment settles this once: without a file name the descriptor stays empty,
 * and record returns at once on an empty descriptor. Otherwise record gathers method, metadata,
 * deadline and request into a CallRecord, encodes it through the JsonRecord specialization and
 * appends it under the mutex. Metadata passes through logged_value and the request through
 * logged_request; both produce new values, so the call itself keeps its own.
 */
#include "standin/engine/script/call_log.hpp"

#include <fcntl.h>
#include <google/protobuf/util/json_util.h>

#include <array>
#include <chrono>
#include <optional>
#include <vector>

#include "base/base64.hpp"
#include "base/json_record.hpp"
#include "base/json_text_reader.hpp"
#include "base/utf8.hpp"
#include "platform/environment_variable.hpp"
#include "platform/fd_io.hpp"

namespace wendle::standin {
namespace {

// The namespaces close after this type because a specialization of JsonRecord has to stand in a
// namespace that encloses wendle::base.
struct CallRecord {
  std::string method;
  std::vector<std::array<std::string, 2>> metadata;  // key, value
  std::optional<std::uint64_t> deadline_ms;
  std::optional<std::uint64_t> after_sequence;
  std::optional<base::JsonValue> request;
};

}  // namespace
}  // namespace wendle::standin

template <>
struct wendle::base::JsonRecord<wendle::standin::CallRecord> {
  using R = wendle::standin::CallRecord;
  static constexpr auto spec = record<R>(
      "CallRecord", UnknownKeys::reject, required("method", &R::method),
      required("metadata", &R::metadata), optional("deadlineMs", &R::deadline_ms, WhenAbsent::omit),
      optional("afterSequence", &R::after_sequence, WhenAbsent::omit),
      optional("request", &R::request, WhenAbsent::omit));
};

namespace wendle::standin {
namespace {

// The comparison is exact: with the secret "abc", "Bearer abc" gives "Bearer [secret]", while
// "bearer abc" or "Bearer abcd" gives "[not the secret]".
std::string logged_value(std::string_view key, std::string_view value, const std::string& secret) {
  if (key == "authorization") {
    return value == "Bearer " + secret ? "Bearer [secret]" : "[not the secret]";
  }
  // gRPC allows arbitrary bytes under "-bin" keys, which a JSON text could not carry as they are.
  if (key.ends_with("-bin")) return base::base64_encode(value);
  return base::is_valid_utf8(value) ? std::string(value) : base::lossy_utf8(value);
}

constexpr std::string_view kRedacted = "[redacted]";
// An agent chat's model ticket and its gateway address are the host's credentials as well.
constexpr std::array<std::string_view, 8> kSecretNameParts = {
    "token", "secret", "password", "authorization", "credential", "nonce", "ticket", "gateway"};

// Matches any part of the name, case-sensitively, so "access_token_id" is caught by "token";
// protobuf field names are normally lower case.
bool names_a_secret(std::string_view field_name) {
  for (auto part : kSecretNameParts) {
    if (field_name.find(part) != std::string_view::npos) return true;
  }
  return false;
}

// Overwrites every set string field with a secret-like name, in nested and repeated messages too
// (map entries are messages), so that no credential of a request reaches the file.
void redact_secrets(google::protobuf::Message& message) {
  const auto* reflection = message.GetReflection();
  std::vector<const google::protobuf::FieldDescriptor*> fields;
  // ListFields gives set fields only, so an absent credential stays absent in the log instead of
  // showing up as redacted.
  reflection->ListFields(message, &fields);
  for (const auto* field : fields) {
    using Type = google::protobuf::FieldDescriptor::CppType;
    if (field->cpp_type() == Type::CPPTYPE_MESSAGE) {
      if (!field->is_repeated()) {
        redact_secrets(*reflection->MutableMessage(&message, field));
        continue;
      }
      for (int i = 0; i < reflection->FieldSize(message, field); ++i) {
        redact_secrets(*reflection->MutableRepeatedMessage(&message, field, i));
      }
    } else if (field->cpp_type() == Type::CPPTYPE_STRING && names_a_secret(field->name())) {
      if (!field->is_repeated()) {
        reflection->SetString(&message, field, std::string(kRedacted));
        continue;
      }
      for (int i = 0; i < reflection->FieldSize(message, field); ++i) {
        reflection->SetRepeatedString(&message, field, i, std::string(kRedacted));
      }
    }
  }
}

// The request as protobuf JSON with its secrets redacted; nothing when it cannot be written.
std::optional<base::JsonValue> logged_request(const google::protobuf::Message& request) {
  // New() makes a message of the same concrete type; the redaction then changes this copy and not
  // the request still to be served.
  std::unique_ptr<google::protobuf::Message> copy(request.New());
  copy->CopyFrom(request);
  redact_secrets(*copy);
  std::string text;
  if (!google::protobuf::util::MessageToJsonString(*copy, &text).ok()) return std::nullopt;
  // Parsed back so that the request stands in the line as a nested object rather than as a quoted
  // text.
  auto value = base::parse_json_value(text);
  if (!value) return std::nullopt;
  return std::move(*value);
}

}  // namespace

base::Result<std::unique_ptr<CallLog>> CallLog::from_environment(std::string secret) {
  auto file_name = platform::environment_variable(kCallLogVariable);
  platform::UniqueFd file;
  if (file_name && !file_name->empty()) {
    file = platform::UniqueFd(
        ::open(file_name->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    // A named file that cannot be opened is an error, unlike a missing name.
    if (!file) return base::fail("cannot open the call log " + *file_name);
  }
  return std::unique_ptr<CallLog>(new CallLog(std::move(file), std::move(secret)));
}

void CallLog::record(const grpc::GenericCallbackServerContext& context,
                     std::optional<std::uint64_t> after_sequence,
                     const google::protobuf::Message* request) {
  if (!file_) return;
  CallRecord record;
  record.method = context.method();
  record.after_sequence = after_sequence;
  if (request) record.request = logged_request(*request);
  for (const auto& [key, value] : context.client_metadata()) {
    std::string_view name(key.data(), key.size());
    record.metadata.push_back(
        {std::string(name),
         logged_value(name, std::string_view(value.data(), value.size()), secret_)});
  }
  auto deadline = context.deadline();
  // gRPC reports a call without a deadline as the latest time point.
  if (deadline != std::chrono::system_clock::time_point::max()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::system_clock::now());
    // A deadline already passed gives a negative rest, which would wrap to a huge unsigned number;
    // it is written as 0.
    record.deadline_ms = left.count() > 0 ? static_cast<std::uint64_t>(left.count()) : 0;
  }
  // Encoded before the lock is taken, so that calls wait for each other only during the write and
  // their lines do not mix.
  std::string line = base::encode_to_text(record) + "\n";
  std::lock_guard lock(mutex_);
  (void)platform::write_all(file_.get(), line);
}

}  // namespace wendle::standin
