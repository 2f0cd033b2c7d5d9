/*
 * Streams a byte range of a stored revision over a gRPC callback reactor. The answer step checks
 * the request, sends a metadata frame and stores the range in the members; from then on each
 * finished write starts the next, until the range is used up and the call finishes with the stored
 * status. At most one write is under way at a time, so the members need no lock. The script can
 * replace what the metadata says, shift the first data offset, or cut the range short.
 */
#include "standin/engine/artifact_stream.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

#include "kelvor/sidecar/v2/sessions.pb.h"
#include "standin/engine/error_status.hpp"
#include "standin/engine/message_bytes.hpp"
#include "standin/engine/method_table.hpp"
#include "standin/engine/reply_padding.hpp"
#include "standin/engine/scripted_call.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// The range is half open: start is the first byte sent and end is one past the last.
struct ReadPlan {
  SharedContent content;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

std::expected<ReadPlan, grpc::Status> plan_read(const SessionStore& sessions,
                                                const v2::ReadArtifactRequest& request) {
  const auto& snapshot = request.snapshot();
  // The session is checked apart from the revision so that the caller learns which of the two is
  // unknown.
  if (!sessions.summary(snapshot.session_id())) {
    return std::unexpected(
        refusal(grpc::StatusCode::NOT_FOUND, "no such session", "editor_session_not_found"));
  }
  ReadPlan plan;
  plan.content = sessions.revision(snapshot.session_id(), snapshot.artifact_revision_id());
  if (!plan.content) {
    return std::unexpected(
        refusal(grpc::StatusCode::NOT_FOUND, "no such revision", "editor_revision_not_found"));
  }
  if (request.has_length() && request.length() == 0) {
    return std::unexpected(refusal(grpc::StatusCode::INVALID_ARGUMENT, "the length is 0",
                                   "editor_range_invalid", {}, "length"));
  }
  std::uint64_t total = plan.content->size();
  // An offset equal to the size is refused too, so an empty revision has no readable range, not
  // even from offset 0.
  if (request.offset() >= total) {
    return std::unexpected(refusal(grpc::StatusCode::OUT_OF_RANGE, "the offset is past the end",
                                   "editor_range_invalid", {}, "offset"));
  }
  plan.start = request.offset();
  plan.end = total;
  if (request.has_length()) {
    // Comparing with what is left avoids adding offset and length, which could overflow. With 1000
    // bytes and offset 900, a length of 100 passes and 101 is refused.
    if (request.length() > total - plan.start) {
      return std::unexpected(refusal(grpc::StatusCode::OUT_OF_RANGE, "the range is past the end",
                                     "editor_range_invalid", {}, "length"));
    }
    plan.end = plan.start + request.length();
  }
  return plan;
}

// Owns itself: it is created with new and deleted in OnDone, which gRPC calls once the call is
// finished and no operation is pending. Every path must therefore reach Finish exactly once.
class ArtifactStream final : public ScriptedCall {
 public:
  ArtifactStream(CallEnvironment environment, std::shared_ptr<const SessionStore> sessions,
                 std::string peer)
      : ScriptedCall(environment, std::move(peer)), sessions_(std::move(sessions)) {
    StartRead(&request_);
  }

  void OnWriteDone(bool ok) override {
    // A failed write means that no more frames can go out, but Finish is still needed for OnDone
    // to come and free the object.
    if (!ok) {
      Finish(grpc::Status(grpc::StatusCode::CANCELLED, "the stream was abandoned"));
      return;
    }
    // Checked before a frame is made, so a script that stops after 0 bytes ends the call right
    // after the metadata frame.
    if (next_ >= stop_) {
      Finish(end_status_);
      return;
    }
    // The last piece is cut to what remains: a range of 10 bytes in chunks of 4 goes out as 4, 4
    // and 2.
    auto length = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_bytes_, stop_ - next_));
    v2::ArtifactChunk chunk;
    auto* data = chunk.mutable_data();
    // Only the announced offset of the first data frame is shifted; the bytes are still read from
    // next_. A negative shift works through unsigned wraparound: -1 on 10 gives 9.
    data->set_offset(next_ + (first_data_ ? static_cast<std::uint64_t>(offset_shift_) : 0));
    std::string* content = data->mutable_content();
    content->resize(length);
    content_->read(next_, std::span<char>(content->data(), length));
    next_ += length;
    first_data_ = false;
    // The buffer is a member because gRPC needs it to live until the write is done.
    frame_ = byte_buffer_of(chunk);
    StartWrite(&frame_);
  }

  void OnDone() override { delete this; }

 private:
  // Everything up to the metadata frame, whose write is the last step.
  void answer() override {
    const CallScript& script = environment_.script.next_call(kReadArtifactPath);
    StreamScript stream = script.stream.value_or(StreamScript{});
    if (ended_before_reply(script)) return;
    // A scripted status alone ends the call before the request is parsed. Together with
    // stop_after_bytes it is held back and becomes the status after the partial stream.
    if (script.status && !stream.stop_after_bytes) {
      Finish(*script.status);
      return;
    }
    v2::ReadArtifactRequest request;
    if (!detail::parse_message(request_, request)) {
      Finish(grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "the request does not parse"));
      return;
    }
    auto plan = plan_read(*sessions_, request);
    if (!plan) {
      Finish(plan.error());
      return;
    }
    // The request has been checked by now, so a bad one is still refused; a good one ends with OK
    // and no frames.
    if (script.no_reply) {
      Finish(grpc::Status::OK);
      return;
    }

    v2::ArtifactChunk chunk;
    auto* metadata = chunk.mutable_metadata();
    *metadata->mutable_snapshot() = request.snapshot();
    metadata->set_total_length(plan->content->size());
    metadata->set_offset(plan->start);
    metadata->set_length(plan->end - plan->start);
    metadata->set_mime_type("application/pdf");
    std::string digest = stream.digest.value_or(plan->content->sha256());
    if (stream.upper_case_digest) {
      // The parameter is unsigned char because toupper is undefined for negative values. Only
      // letters change: "ab12" becomes "AB12".
      std::ranges::transform(digest, digest.begin(),
                             [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    metadata->set_sha256(std::move(digest));
    // Changes only what the metadata claims, not the bytes sent. Without a requested length the
    // claimed length follows: 500 announced at offset 100 gives 400, and at offset 600 gives 0
    // instead of wrapping.
    if (stream.announced_length) {
      metadata->set_total_length(*stream.announced_length);
      if (!request.has_length()) {
        metadata->set_length(
            *stream.announced_length > plan->start ? *stream.announced_length - plan->start : 0);
      }
    }
    // Padding comes after the other metadata fields are set, since each of them adds to the
    // frame's size.
    if (script.reply_bytes && !pad_to_size(chunk, *script.reply_bytes)) {
      Finish(grpc::Status(grpc::StatusCode::FAILED_PRECONDITION,
                          "the metadata frame cannot be made " +
                              std::to_string(*script.reply_bytes) + " bytes long"));
      return;
    }

    // All stream state is set before StartWrite, because OnWriteDone may run on another thread
    // before this method returns. A stop beyond the range changes nothing: 50 bytes on a range of
    // 30 still ends at 30.
    content_ = plan->content;
    next_ = plan->start;
    stop_ = plan->end;
    if (stream.stop_after_bytes)
      stop_ = plan->start + std::min(*stream.stop_after_bytes, plan->end - plan->start);
    end_status_ = stream.stop_after_bytes && script.status ? *script.status : grpc::Status::OK;
    chunk_bytes_ = stream.chunk_bytes;
    offset_shift_ = stream.offset_shift;
    frame_ = byte_buffer_of(chunk);
    StartWrite(&frame_);
  }

  std::shared_ptr<const SessionStore> sessions_;
  grpc::ByteBuffer frame_;
  SharedContent content_;
  std::uint64_t next_ = 0;
  std::uint64_t stop_ = 0;
  std::uint64_t chunk_bytes_ = 0;
  std::int64_t offset_shift_ = 0;
  bool first_data_ = true;
  grpc::Status end_status_;
};

}  // namespace

grpc::ServerGenericBidiReactor* new_artifact_stream(CallEnvironment environment,
                                                    std::shared_ptr<const SessionStore> sessions,
                                                    std::string peer) {
  return new ArtifactStream(environment, std::move(sessions), std::move(peer));
}

}  // namespace wendle::standin
