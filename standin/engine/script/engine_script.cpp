/*
 * Turns a JSON script into the per-method lists of CallScript that tell the engine how to answer
 * its calls. The text is first decoded into the plain entry structs, where unknown keys are
 * refused, and check_entry then checks each entry against the protobuf descriptor of its method
 * and converts it. All checking happens in from_text, so a bad script fails at loading with its
 * path and entry number and not in the middle of a call. Afterwards next_call hands out the
 * entries in order; only its position and use count change, under the mutex.
 */
#include "standin/engine/script/engine_script.hpp"

#include <google/protobuf/util/json_util.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/base64.hpp"
#include "base/json_record.hpp"
#include "base/json_writer.hpp"
#include "platform/environment_variable.hpp"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_methods.hpp"

namespace wendle::standin {
namespace {

// The script file as written; checked into CallScript below.
struct StatusEntry {
  // The 0 is only a placeholder: "code" is required, and check_status refuses 0.
  std::int32_t code = 0;
  std::optional<std::string> message;
  std::optional<base::JsonValue> error_detail;
  std::optional<std::string> details_base64;
};

// Both members are required, so a snapshot is replaced as a whole or not at all.
struct SnapshotEntry {
  std::string session_id;
  std::string artifact_revision_id;
};

// Optional members keep "not given" apart from a given 0 or false; an offset of 0 is a scripted
// value of its own.
struct MetadataEntry {
  std::optional<std::uint64_t> offset;
  std::optional<std::uint64_t> length;
  std::optional<std::uint64_t> total_length;
  std::optional<SnapshotEntry> snapshot;
  std::optional<bool> no_snapshot;
  std::optional<std::string> candidate_revision;
  std::optional<bool> no_candidate_revision;
};

// A member left out takes the default that check_entry or check_stream_bends gives it, so a script
// names only what should differ.
struct StreamEntry {
  std::optional<std::uint64_t> chunk_bytes;
  std::optional<std::uint64_t> stop_after_bytes;
  std::optional<std::int64_t> offset_shift;
  std::optional<std::string> digest;
  std::optional<bool> upper_case_digest;
  std::optional<std::uint64_t> announced_length;
  std::optional<std::uint64_t> piece_delay_ms;
  std::optional<bool> skip_metadata;
  std::optional<bool> repeat_metadata;
  std::optional<bool> empty_frame;
  std::optional<bool> empty_piece;
  std::optional<bool> stall_after_head;
  std::optional<MetadataEntry> metadata;
};

// One item of a task's history: an event, a pause or an end of the stream (which kind follows
// from the members given).
struct TaskItemEntry {
  std::optional<base::JsonValue> event;
  std::optional<bool> unknown_payload;
  std::optional<std::uint64_t> sequence;
  std::optional<std::string> instance_id;
  std::optional<std::string> task_id;
  std::optional<SnapshotEntry> snapshot;
  std::optional<bool> no_snapshot;
  std::optional<std::uint64_t> bytes;
  std::optional<std::uint64_t> pause_ms;
  std::optional<bool> end;
  std::optional<bool> cursor_expired;
  std::optional<StatusEntry> status;
};

// Leaving out "events" means the same as an empty list.
struct TaskEntry {
  std::optional<std::uint64_t> start_sequence;
  std::optional<std::vector<TaskItemEntry>> events;
};

struct ConfigurationEntry {
  std::optional<std::string> config_id;
  std::optional<std::uint64_t> config_version;
  std::optional<std::uint64_t> pricing_version;
};

// Its presence alone has a meaning: an entry with "cached": {} still sets
// cached_billed_request_id, which a bare id could not express when left out.
struct CachedEntry {
  std::optional<std::string> billed_request_id;
};

// Every member is optional. An entry {} is valid: it asks for nothing special and, having no
// "calls", applies to all remaining calls of its method.
struct CallEntry {
  std::optional<std::uint64_t> calls;
  std::optional<std::uint64_t> delay_ms;
  std::optional<std::uint64_t> perform_ms;
  std::optional<StatusEntry> status;
  std::optional<std::string> lose_reply;
  std::optional<base::JsonValue> reply;
  std::optional<std::string> instance_id;
  std::optional<std::uint64_t> reply_bytes;
  std::optional<bool> no_reply;
  std::optional<std::string> extra_reply;
  std::optional<std::uint64_t> document_bytes;
  std::optional<StreamEntry> stream;
  std::optional<std::uint64_t> resource_bytes;
  std::optional<TaskEntry> task;
  std::optional<std::vector<base::JsonValue>> frames;
  std::optional<ConfigurationEntry> configuration;
  std::optional<CachedEntry> cached;
  std::optional<std::string> body_digest;
  std::optional<std::string> grant_claim;
};

// The key is the full method path as protocol_method knows it; the order of the list is the order
// in which next_call uses the entries.
struct ScriptFile {
  std::map<std::string, std::vector<CallEntry>> methods;
};

}  // namespace
}  // namespace wendle::standin

// In this and the following specs UnknownKeys::reject turns a misspelt key into a loading error;
// otherwise the script would silently do less than it says. A new member needs a line both in its
// struct and in its spec.
template <>
struct wendle::base::JsonRecord<wendle::standin::StatusEntry> {
  using R = wendle::standin::StatusEntry;
  static constexpr auto spec = record<R>(
      "status", UnknownKeys::reject, required("code", &R::code), optional("message", &R::message),
      optional("errorDetail", &R::error_detail), optional("detailsBase64", &R::details_base64));
};

template <>
struct wendle::base::JsonRecord<wendle::standin::SnapshotEntry> {
  using R = wendle::standin::SnapshotEntry;
  static constexpr auto spec =
      record<R>("snapshot", UnknownKeys::reject, required("sessionId", &R::session_id),
                required("artifactRevisionId", &R::artifact_revision_id));
};

template <>
struct wendle::base::JsonRecord<wendle::standin::MetadataEntry> {
  using R = wendle::standin::MetadataEntry;
  static constexpr auto spec =
      record<R>("metadata", UnknownKeys::reject, optional("offset", &R::offset),
                optional("length", &R::length), optional("totalLength", &R::total_length),
                optional("snapshot", &R::snapshot), optional("noSnapshot", &R::no_snapshot),
                optional("candidateRevision", &R::candidate_revision),
                optional("noCandidateRevision", &R::no_candidate_revision));
};

template <>
struct wendle::base::JsonRecord<wendle::standin::StreamEntry> {
  using R = wendle::standin::StreamEntry;
  static constexpr auto spec = record<R>(
      "stream", UnknownKeys::reject, optional("chunkBytes", &R::chunk_bytes),
      optional("stopAfterBytes", &R::stop_after_bytes), optional("offsetShift", &R::offset_shift),
      optional("digest", &R::digest), optional("upperCaseDigest", &R::upper_case_digest),
      optional("announcedLength", &R::announced_length),
      optional("pieceDelayMs", &R::piece_delay_ms), optional("skipMetadata", &R::skip_metadata),
      optional("repeatMetadata", &R::repeat_metadata), optional("emptyFrame", &R::empty_frame),
      optional("emptyPiece", &R::empty_piece), optional("stallAfterHead", &R::stall_after_head),
      optional("metadata", &R::metadata));
};

// All members are optional here because the kind of item is not known yet; check_task_item sorts
// out which combinations make sense.
template <>
struct wendle::base::JsonRecord<wendle::standin::TaskItemEntry> {
  using R = wendle::standin::TaskItemEntry;
  static constexpr auto spec = record<R>(
      "task item", UnknownKeys::reject, optional("event", &R::event),
      optional("unknownPayload", &R::unknown_payload), optional("sequence", &R::sequence),
      optional("instanceId", &R::instance_id), optional("taskId", &R::task_id),
      optional("snapshot", &R::snapshot), optional("noSnapshot", &R::no_snapshot),
      optional("bytes", &R::bytes), optional("pauseMs", &R::pause_ms), optional("end", &R::end),
      optional("cursorExpired", &R::cursor_expired), optional("status", &R::status));
};

template <>
struct wendle::base::JsonRecord<wendle::standin::TaskEntry> {
  using R = wendle::standin::TaskEntry;
  static constexpr auto spec =
      record<R>("task", UnknownKeys::reject, optional("startSequence", &R::start_sequence),
                optional("events", &R::events));
};

template <>
struct wendle::base::JsonRecord<wendle::standin::ConfigurationEntry> {
  using R = wendle::standin::ConfigurationEntry;
  static constexpr auto spec =
      record<R>("configuration", UnknownKeys::reject, optional("configId", &R::config_id),
                optional("configVersion", &R::config_version),
                optional("pricingVersion", &R::pricing_version));
};

template <>
struct wendle::base::JsonRecord<wendle::standin::CachedEntry> {
  using R = wendle::standin::CachedEntry;
  static constexpr auto spec =
      record<R>("cached", UnknownKeys::reject, optional("billedRequestId", &R::billed_request_id));
};

// The spec accepts each member for any method. Which method may have which member is decided in
// check_entry, where the path and the descriptor are known.
template <>
struct wendle::base::JsonRecord<wendle::standin::CallEntry> {
  using R = wendle::standin::CallEntry;
  static constexpr auto spec = record<R>(
      "call", UnknownKeys::reject, optional("calls", &R::calls), optional("delayMs", &R::delay_ms),
      optional("performMs", &R::perform_ms), optional("status", &R::status),
      optional("loseReply", &R::lose_reply), optional("reply", &R::reply),
      optional("instanceId", &R::instance_id), optional("replyBytes", &R::reply_bytes),
      optional("noReply", &R::no_reply), optional("extraReply", &R::extra_reply),
      optional("documentBytes", &R::document_bytes), optional("stream", &R::stream),
      optional("resourceBytes", &R::resource_bytes), optional("task", &R::task),
      optional("frames", &R::frames), optional("configuration", &R::configuration),
      optional("cached", &R::cached), optional("bodyDigest", &R::body_digest),
      optional("grantClaim", &R::grant_claim));
};

template <>
struct wendle::base::JsonRecord<wendle::standin::ScriptFile> {
  using R = wendle::standin::ScriptFile;
  static constexpr auto spec =
      record<R>("script", UnknownKeys::reject, required("methods", &R::methods));
};

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;
using Checked = base::Result<CallScript>;

// Goes through JSON text because protobuf's parser takes text. The parser refuses unknown fields
// by default, so a wrong field name fails here. After a failure the message may be partly filled;
// the callers drop it.
[[nodiscard]] base::Result<> read_protobuf_json(const base::JsonValue& value,
                                                google::protobuf::Message& message) {
  auto parsed = google::protobuf::util::JsonStringToMessage(base::write_json(value), &message);
  if (!parsed.ok()) {
    return base::fail(message.GetDescriptor()->name() +
                      " does not read: " + std::string(parsed.message()));
  }
  return {};
}

// Fills out.status and, for errorDetail, also out.error_detail. The details travel as a serialized
// RpcStatus, the form gRPC clients expect in the binary details of a status, so code and message
// stand both there and in the grpc::Status.
[[nodiscard]] base::Result<> check_status(const StatusEntry& entry, CallScript& out) {
  // 1 to 16 are gRPC's error codes; 0 is OK and would not be a refusal. For example, 9 becomes
  // FAILED_PRECONDITION.
  if (entry.code < 1 || entry.code > 16)
    return base::fail(std::string("status code is not 1 to 16"));
  // Both would fill the same details bytes, so one would have to be dropped silently.
  if (entry.error_detail && entry.details_base64) {
    return base::fail(std::string("status has both errorDetail and detailsBase64"));
  }
  std::string details;
  if (entry.error_detail) {
    v2::ErrorDetail detail;
    if (auto read = read_protobuf_json(*entry.error_detail, detail); !read) return read;
    v2::RpcStatus status;
    status.set_code(entry.code);
    status.set_message(entry.message.value_or(""));
    status.add_details()->PackFrom(detail);
    details = status.SerializeAsString();
    // Moved only after PackFrom has serialized it into the status; the other way round an emptied
    // detail would be packed.
    out.error_detail = std::move(detail);
  } else if (entry.details_base64) {
    // These bytes are passed on without being parsed, which lets a script send details that do not
    // decode.
    auto bytes = base::base64_decode(*entry.details_base64);
    if (!bytes) return base::fail(std::string("detailsBase64 is not Base64"));
    details.assign(bytes->begin(), bytes->end());
  }
  out.status = grpc::Status(static_cast<grpc::StatusCode>(entry.code), entry.message.value_or(""),
                            std::move(details));
  return {};
}

// Gives nothing for an unknown name; check_entry turns that into an error that quotes the name.
std::optional<LostReply> lost_reply_named(std::string_view name) {
  if (name == "cancelled") return LostReply::cancelled;
  if (name == "unknown") return LostReply::unknown;
  if (name == "deadline-exceeded") return LostReply::deadline_exceeded;
  if (name == "internal") return LostReply::internal;
  if (name == "unavailable") return LostReply::unavailable;
  if (name == "close-connection") return LostReply::close_connection;
  return std::nullopt;
}

// The type is checked along with the name, since a field called instance_id that is repeated or
// not a string could not take the scripted text.
bool has_instance_id(const google::protobuf::Descriptor& type) {
  const auto* field = type.FindFieldByName("instance_id");
  return field && field->type() == google::protobuf::FieldDescriptor::TYPE_STRING &&
         !field->is_repeated();
}

// The bends of a byte stream beyond its sizes and digest.
[[nodiscard]] base::Result<> check_stream_bends(const StreamEntry& entry, std::string_view path,
                                                StreamScript& out) {
  // These members do not depend on "metadata", so they are copied before the early return below.
  out.piece_delay = std::chrono::milliseconds(entry.piece_delay_ms.value_or(0));
  out.skip_metadata = entry.skip_metadata.value_or(false);
  out.repeat_metadata = entry.repeat_metadata.value_or(false);
  out.empty_frame = entry.empty_frame.value_or(false);
  out.empty_piece = entry.empty_piece.value_or(false);
  out.stall_after_head = entry.stall_after_head.value_or(false);
  if (!entry.metadata) return {};
  const MetadataEntry& metadata = *entry.metadata;
  // Presence counts and not the value: even "noCandidateRevision": false is refused on another
  // path.
  if ((metadata.candidate_revision || metadata.no_candidate_revision) &&
      path != kReadResourcePath) {
    return base::fail(std::string("candidateRevision is only for ") +
                      std::string(kReadResourcePath));
  }
  // Copied as optionals, so that an offset scripted as 0 still differs from one left as it is.
  out.metadata.offset = metadata.offset;
  out.metadata.length = metadata.length;
  out.metadata.total_length = metadata.total_length;
  if (metadata.snapshot) {
    v2::SnapshotRef snapshot;
    snapshot.set_session_id(metadata.snapshot->session_id);
    snapshot.set_artifact_revision_id(metadata.snapshot->artifact_revision_id);
    out.metadata.snapshot = std::move(snapshot);
  }
  out.metadata.no_snapshot = metadata.no_snapshot.value_or(false);
  out.metadata.candidate_revision = metadata.candidate_revision;
  out.metadata.no_candidate_revision = metadata.no_candidate_revision.value_or(false);
  return {};
}

v2::SnapshotRef snapshot_of(const SnapshotEntry& entry) {
  v2::SnapshotRef snapshot;
  snapshot.set_session_id(entry.session_id);
  snapshot.set_artifact_revision_id(entry.artifact_revision_id);
  return snapshot;
}

// Splits an event into its payload, read as protobuf JSON, and the envelope values given beside
// it. The envelope values stay optional in the result, which keeps a left-out sequence apart from
// a scripted one.
[[nodiscard]] base::Result<TaskWatchEvent> check_task_event(const TaskItemEntry& entry) {
  TaskWatchEvent out;
  if (entry.event) {
    if (auto read = read_protobuf_json(*entry.event, out.event); !read)
      return base::fail(read.error());
    const v2::TaskEvent& event = out.event;
    // Refused so that each envelope value has a single place in the script. A sequence written as
    // 0 inside the event reads the same as one left out and passes.
    if (!event.instance_id().empty() || event.has_snapshot() || !event.task_id().empty() ||
        event.sequence() != 0) {
      return base::fail(std::string(
          "event gives the payload only; instanceId, taskId, sequence and snapshot go beside it"));
    }
  }
  out.unknown_payload = entry.unknown_payload.value_or(false);
  // Only a true unknownPayload conflicts with a payload; false is the same as leaving it out.
  if (out.unknown_payload && out.event.payload_case() != v2::TaskEvent::PAYLOAD_NOT_SET) {
    return base::fail(std::string("unknownPayload stands instead of a payload"));
  }
  // "noSnapshot": false beside a snapshot is accepted, as it asks for nothing.
  if (entry.snapshot && entry.no_snapshot.value_or(false)) {
    return base::fail(std::string("snapshot and noSnapshot exclude each other"));
  }
  out.sequence = entry.sequence;
  out.instance_id = entry.instance_id;
  out.task_id = entry.task_id;
  if (entry.snapshot) out.snapshot = snapshot_of(*entry.snapshot);
  out.no_snapshot = entry.no_snapshot.value_or(false);
  out.bytes = entry.bytes;
  return out;
}

// An item is an event unless it is exactly one of the pause and the three ends.
[[nodiscard]] base::Result<TaskWatchItem> check_task_item(const TaskItemEntry& entry) {
  // Adds up the bools, so others is the number of non-event kinds given. {"pauseMs": 50} gives 1
  // and is a pause; {"pauseMs": 50, "end": true} gives 2 and is refused; {"pauseMs": 50,
  // "sequence": 4} gives 1 together with an event member and is refused; {} gives 0 and becomes an
  // event without a payload.
  const int others = entry.pause_ms.has_value() + entry.end.has_value() +
                     entry.cursor_expired.has_value() + entry.status.has_value();
  // Tests presence, so "unknownPayload": false also marks the item as an event.
  const bool event_members = entry.event || entry.unknown_payload || entry.sequence ||
                             entry.instance_id || entry.task_id || entry.snapshot ||
                             entry.no_snapshot || entry.bytes;
  if (others > 1 || (others == 1 && event_members)) {
    return base::fail(
        std::string("an item is one event, or one of pauseMs, end, cursorExpired and status"));
  }
  if (entry.pause_ms) {
    return TaskWatchItem{TaskWatchPause{std::chrono::milliseconds(*entry.pause_ms)}};
  }
  if (entry.end) {
    // A false would contradict the presence that selected this kind, so it is refused rather than
    // read as an event.
    if (!*entry.end) return base::fail(std::string("end is true or left out"));
    return TaskWatchItem{TaskWatchEnd{grpc::Status::OK}};
  }
  if (entry.cursor_expired) {
    if (!*entry.cursor_expired) return base::fail(std::string("cursorExpired is true or left out"));
    // A fixed refusal, so that a script need not spell out status and detail for this case; any
    // other failing end is written with "status".
    return TaskWatchItem{TaskWatchEnd{refusal(grpc::StatusCode::OUT_OF_RANGE,
                                              "the events after the cursor are no longer held",
                                              "event_cursor_expired")}};
  }
  if (entry.status) {
    // check_status writes into a CallScript, so a scratch one takes the result. Only its status is
    // used; a given errorDetail is still in it, in serialized form.
    CallScript checked;
    if (auto status = check_status(*entry.status, checked); !status) {
      return base::fail(status.error());
    }
    // The status is set whenever check_status succeeds, so it can be dereferenced here.
    return TaskWatchItem{TaskWatchEnd{*checked.status}};
  }
  auto event = check_task_event(entry);
  if (!event) return base::fail(event.error());
  return TaskWatchItem{std::move(*event)};
}

// Checks the items in order and stops at the first bad one. The result is shared and const, so
// several holders can read it without a lock.
[[nodiscard]] base::Result<std::shared_ptr<const TaskScript>> check_task(const TaskEntry& entry) {
  auto script = std::make_shared<TaskScript>();
  script->start_sequence = entry.start_sequence.value_or(0);
  // value_or returns a temporary copy; binding it to a const reference keeps it alive to the end
  // of the function.
  const auto& items = entry.events.value_or(std::vector<TaskItemEntry>{});
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto item = check_task_item(items[i]);
    // Counted from 0. With the prefix of from_text a message reads like "<path> entry 0: task item
    // 2: end is true or left out", which points to the third item of the first entry.
    if (!item) return base::fail("task item " + std::to_string(i) + ": " + item.error().code);
    script->items.push_back(std::move(*item));
  }
  return script;
}

bool streams_a_produced_file(std::string_view path) {
  return std::ranges::find(kProducedFilePaths, path) != kProducedFilePaths.end();
}

bool starts_a_task(std::string_view path) {
  return std::ranges::find(kTaskStartPaths, path) != kTaskStartPaths.end();
}

// Relies on the order of kTaskStartPaths: its first two paths must stay the agent's StartChat and
// StartAnalysis, or grantClaim would be allowed for the wrong methods.
bool starts_an_agent_run(std::string_view path) {
  return path == kTaskStartPaths[0] || path == kTaskStartPaths[1];
}

std::optional<GrantClaim> grant_claim_named(std::string_view name) {
  if (name == "right") return GrantClaim::right;
  if (name == "wrongNonce") return GrantClaim::wrong_nonce;
  if (name == "none") return GrantClaim::none;
  return std::nullopt;
}

// A changing method: its request carries an OperationContext and the engine carries it out as an
// operation with a receipt (a task start keeps a receipt too, but starts at once).
bool changes_as_an_operation(const google::protobuf::MethodDescriptor& method,
                             std::string_view path) {
  const auto* context = method.input_type()->FindFieldByName("context");
  // message_type() is null for a field that is not a message, so it is tested before its name is
  // read.
  return context && context->message_type() &&
         context->message_type()->full_name() == "kelvor.sidecar.v2.OperationContext" &&
         !starts_a_task(path);
}

// Checks one entry against the method it is for.
[[nodiscard]] Checked check_entry(const CallEntry& entry,
                                  const google::protobuf::MethodDescriptor& method,
                                  std::string_view path) {
  CallScript out;
  bool streaming = method.server_streaming();
  // Passes when the member is absent or the path is the allowed one; otherwise the message names
  // member and path.
  auto only_for = [&](bool given, std::string_view allowed, const char* name) {
    return !given || path == allowed
               ? base::Result<>()
               : base::fail(std::string(name) + " is only for " + std::string(allowed));
  };
  // For a member with several allowed methods, the further paths are taken out of the "given"
  // condition and only one is left to only_for. On kPlanInspectPath, for instance, "configuration"
  // counts as not given and passes. The list is built in full, and the loop reports the first
  // failure in this order.
  for (auto check : {only_for(entry.document_bytes.has_value(), kOpenSessionPath, "documentBytes"),
                     only_for(entry.stream.has_value() && path != kReadResourcePath &&
                                  !streams_a_produced_file(path),
                              kReadArtifactPath, "stream"),
                     only_for(entry.resource_bytes.has_value() && !streams_a_produced_file(path),
                              kReadResourcePath, "resourceBytes"),
                     only_for(entry.frames.has_value(), kMaterialBeginPath, "frames"),
                     only_for(entry.configuration.has_value() && path != kPlanInspectPath,
                              kMaterialBeginPath, "configuration"),
                     only_for(entry.cached.has_value(), kMaterialBeginPath, "cached"),
                     only_for(entry.body_digest.has_value(), kMaterialBeginPath, "bodyDigest")}) {
    if (!check) return base::fail(check.error());
  }
  // A delay of 0 is refused on other methods too, since only presence is tested.
  if (entry.perform_ms && !changes_as_an_operation(method, path)) {
    return base::fail(std::string("performMs is only for the changing methods"));
  }
  if (entry.task && !starts_a_task(path)) {
    return base::fail(std::string("task is only for the methods that start a task"));
  }
  if (entry.grant_claim && !starts_an_agent_run(path)) {
    return base::fail(
        std::string("grantClaim is only for the agent's StartChat and StartAnalysis"));
  }
  // These members shape a single reply message. "status", "loseReply" and the delays are not
  // refused for streams here.
  if (streaming && (entry.reply || entry.extra_reply || entry.instance_id)) {
    return base::fail(std::string("reply, extraReply and instanceId are for unary methods"));
  }
  // next_call would step over such an entry without ever using it.
  if (entry.calls && *entry.calls == 0) return base::fail(std::string("calls is 0"));
  out.delay = std::chrono::milliseconds(entry.delay_ms.value_or(0));
  out.perform = std::chrono::milliseconds(entry.perform_ms.value_or(0));
  if (entry.status) {
    if (auto checked = check_status(*entry.status, out); !checked) {
      return base::fail(checked.error());
    }
  }
  if (entry.lose_reply) {
    out.lose_reply = lost_reply_named(*entry.lose_reply);
    if (!out.lose_reply) return base::fail("unknown loseReply " + *entry.lose_reply);
  }
  if (entry.reply) {
    // Read into the method's own output type, so a reply meant for another method usually fails
    // here on its field names.
    auto reply = new_message(*method.output_type());
    if (auto read = read_protobuf_json(*entry.reply, *reply); !read) {
      return base::fail(read.error());
    }
    out.reply = std::move(reply);
  }
  // May stand together with "reply"; both are then handed on, and neither is merged into the other
  // here.
  if (entry.instance_id) {
    if (!has_instance_id(*method.output_type())) {
      return base::fail(method.output_type()->name() + " has no instance_id");
    }
    out.instance_id = entry.instance_id;
  }
  out.reply_bytes = entry.reply_bytes;
  out.no_reply = entry.no_reply.value_or(false);
  if (entry.extra_reply) {
    if (*entry.extra_reply == "copy") {
      out.extra_reply = ExtraReply::copy;
    } else if (*entry.extra_reply == "undecodable") {
      out.extra_reply = ExtraReply::undecodable;
    } else {
      return base::fail("unknown extraReply " + *entry.extra_reply);
    }
  }
  out.document_bytes = entry.document_bytes;
  out.resource_bytes = entry.resource_bytes;
  if (entry.stream) {
    StreamScript stream;
    // When left out, the size that StreamScript starts with is kept.
    stream.chunk_bytes = entry.stream->chunk_bytes.value_or(stream.chunk_bytes);
    // Pieces of 0 bytes would never get a stream to its end.
    if (stream.chunk_bytes == 0) return base::fail(std::string("chunkBytes is 0"));
    // Stays optional because stopping after 0 bytes is not the same as not stopping.
    stream.stop_after_bytes = entry.stream->stop_after_bytes;
    stream.offset_shift = entry.stream->offset_shift.value_or(0);
    stream.digest = entry.stream->digest;
    stream.upper_case_digest = entry.stream->upper_case_digest.value_or(false);
    stream.announced_length = entry.stream->announced_length;
    if (auto bent = check_stream_bends(*entry.stream, path, stream); !bent)
      return base::fail(bent.error());
    out.stream = std::move(stream);
  }
  if (entry.task) {
    auto task = check_task(*entry.task);
    if (!task) return base::fail(task.error());
    out.task = std::move(*task);
  }
  if (entry.frames) {
    std::vector<std::shared_ptr<const google::protobuf::Message>> frames;
    for (const base::JsonValue& value : *entry.frames) {
      // "frames" has passed only_for by now, so the output type is that of kMaterialBeginPath. One
      // wrong frame refuses the whole entry; the order of the script is kept.
      auto frame = new_message(*method.output_type());
      if (auto read = read_protobuf_json(value, *frame); !read) return base::fail(read.error());
      frames.push_back(std::move(frame));
    }
    out.frames = std::move(frames);
  }
  if (entry.configuration) {
    // Each of the three values stays optional, so a script can replace the version alone and leave
    // the others.
    out.configuration =
        PlanConfiguration{entry.configuration->config_id, entry.configuration->config_version,
                          entry.configuration->pricing_version};
  }
  if (entry.cached) out.cached_billed_request_id = entry.cached->billed_request_id.value_or("");
  out.body_digest = entry.body_digest;
  // Without the member the claim keeps the value CallScript starts with.
  if (entry.grant_claim) {
    auto claim = grant_claim_named(*entry.grant_claim);
    if (!claim) return base::fail("unknown grantClaim " + *entry.grant_claim);
    out.grant_claim = *claim;
  }
  return out;
}

}  // namespace

// All or nothing: the first error in any method or entry gives up the whole script, so a partly
// checked one is not handed out.
base::Result<std::unique_ptr<EngineScript>> EngineScript::from_text(std::string_view text) {
  auto file = base::decode_from_text<ScriptFile>(text);
  if (!file) return base::fail("the script does not read: " + file.error().display());
  auto script = std::make_unique<EngineScript>();
  for (const auto& [path, entries] : file->methods) {
    const auto* method = protocol_method(path);
    if (!method) return base::fail("the script names no protocol method: " + path);
    // Tested ahead of the general stream check below so that the message can point to "task",
    // where a watch is scripted.
    if (path == kWatchTaskPath) {
      return base::fail("the engine serves no stream at " + path +
                        " by its own entries: the \"task\" of a start method's entry scripts it");
    }
    // Unary methods pass at once; of the streaming ones, only those named here can have entries.
    if (method->server_streaming() && path != kReadArtifactPath && path != kReadResourcePath &&
        path != kMaterialBeginPath && !streams_a_produced_file(path)) {
      return base::fail("the engine serves no stream at " + path);
    }
    Method checked;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      auto entry = check_entry(entries[i], *method, path);
      if (!entry) {
        return base::fail(path + " entry " + std::to_string(i) + ": " + entry.error().code);
      }
      // The call count is kept beside the CallScript and not in it, because it steers next_call
      // and not the answer to a single call.
      checked.entries.push_back(Entry{entries[i].calls, std::move(*entry)});
    }
    script->methods_.emplace(path, std::move(checked));
  }
  return script;
}

base::Result<std::unique_ptr<EngineScript>> EngineScript::from_environment() {
  auto file_name = platform::environment_variable(kEngineScriptVariable);
  // Without a script the map stays empty, so next_call answers each path with the default
  // CallScript.
  if (!file_name || file_name->empty()) return std::make_unique<EngineScript>();
  std::ifstream file(*file_name, std::ios::binary);
  if (!file.is_open()) return base::fail("cannot open the script " + *file_name);
  std::ostringstream text;
  text << file.rdbuf();
  // An empty file is not a read error; its empty text goes on to from_text, which judges it like
  // any other.
  if (file.bad()) return base::fail("cannot read the script " + *file_name);
  return from_text(text.str());
}

// Uses up one call of the current entry. With entries of "calls": 2 and then one without "calls",
// the first two calls get the first entry and the third and all later ones the second. The
// returned reference stays valid as long as this EngineScript, since entries are not changed after
// loading.
const CallScript& EngineScript::next_call(std::string_view path) {
  // Static, so that a reference to it can be returned and outlives the call.
  static const CallScript nothing;
  // Calls may arrive at the same time; without the lock two of them could take the same use of an
  // entry.
  std::lock_guard lock(mutex_);
  auto found = methods_.find(path);
  if (found == methods_.end()) return nothing;
  Method& method = found->second;
  while (method.index < method.entries.size()) {
    const Entry& entry = method.entries[method.index];
    // An entry without a count does not run out, so entries after it are not reached.
    if (!entry.calls) return entry.script;
    if (method.used < *entry.calls) {
      ++method.used;
      return entry.script;
    }
    // The step to the next entry happens on the call after the last use, and the count starts
    // again at 0 for it. The loop then tries that entry for the same call.
    ++method.index;
    method.used = 0;
  }
  // Once the counted entries are used up, the method goes back to its default behaviour.
  return nothing;
}

// Tells whether the script mentions the path at all. It stays true after the entries are used up,
// and also for a path with an empty list.
bool EngineScript::names(std::string_view path) const {
  std::lock_guard lock(mutex_);
  return methods_.contains(path);
}

}  // namespace wendle::standin
