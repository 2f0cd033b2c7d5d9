/*
 * Streams a range of a content object as protobuf frames, with the faults a script asks for.
 * Constructing a call starts the read of its request; answer() then logs it and takes the script
 * entry, and open_stream() turns the request into a plan, queues the leading frames and sends the
 * response head. From there write_next() starts one write at a time: queued frames first, then
 * pieces cut from the content, then the final status. The cursor next_ and the limit stop_ carry
 * the progress between writes.
 */
#include "standin/engine/calls/byte_stream_call.hpp"

#include <algorithm>
#include <cctype>
#include <deque>
#include <type_traits>

#include "kelvor/sidecar/v2/resources.pb.h"
#include "kelvor/sidecar/v2/sessions.pb.h"
#include "standin/engine/calls/message_bytes.hpp"
#include "standin/engine/calls/reply_padding.hpp"
#include "standin/engine/calls/streaming_call.hpp"
#include "standin/engine/protocol/protocol_methods.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

template <class Chunk>
class ByteStreamCall final : public StreamingCall {
 public:
  ByteStreamCall(CallEnvironment environment, std::string_view path, StreamPlanner planner,
                 std::string peer, RecordCall record)
      : StreamingCall(environment, std::move(peer), std::move(record)),
        path_(path),
        planner_(std::move(planner)) {
    // The request lands in the base class's buffer, which exists by now because bases are
    // constructed before this body runs.
    StartRead(&request_);
  }

 private:
  // Everything up to the first frame.
  void answer() override {
    record_request();
    // The lambda below holds this entry by reference, so it must stay in place until the delay has
    // passed.
    const CallScript& script = environment_.script.next_call(path_);
    bends_ = script.stream.value_or(StreamScript{});
    after_scripted_delay(script, [this, &script] { open_stream(script); });
  }

  // The response head and the frames before the pieces, once the script's delay has passed.
  void open_stream(const CallScript& script) {
    // Together with stop_after_bytes the status is held back and ends the stream after the partial
    // data; alone it refuses the call before the planner runs.
    if (script.status && !bends_.stop_after_bytes) {
      Finish(*script.status);
      return;
    }
    auto plan = planner_(request_, script);
    if (!plan) {
      Finish(plan.error());
      return;
    }
    // Checked after the planner, so a request the planner refuses still gets its refusal instead
    // of an empty OK stream.
    if (script.no_reply) {
      Finish(grpc::Status::OK);
      return;
    }
    Chunk metadata = metadata_frame(*plan);
    // Only the metadata frame is padded, and before it is queued, so a repeated copy has the same
    // size.
    if (script.reply_bytes && !pad_to_size(metadata, *script.reply_bytes)) {
      Finish(grpc::Status(grpc::StatusCode::FAILED_PRECONDITION,
                          "the metadata frame cannot be made " +
                              std::to_string(*script.reply_bytes) + " bytes long"));
      return;
    }
    // The two switches are independent: skip and repeat together still send one metadata frame.
    if (!bends_.skip_metadata) prefix_.push_back(byte_buffer_of(metadata));
    if (bends_.repeat_metadata) prefix_.push_back(byte_buffer_of(metadata));
    if (bends_.empty_frame) prefix_.push_back(byte_buffer_of(Chunk{}));
    // Carries the start offset but no content and leaves next_ alone, so the first real piece
    // follows at the same offset.
    if (bends_.empty_piece) {
      Chunk empty;
      empty.mutable_data()->set_offset(plan->start);
      prefix_.push_back(byte_buffer_of(empty));
    }

    content_ = plan->content;
    next_ = plan->start;
    stop_ = plan->end;
    // The limit counts from the start of the range and is capped at its end: for the range 100 to
    // 1000, a limit of 300 stops at 400 and a limit of 5000 at 1000.
    if (bends_.stop_after_bytes)
      stop_ = plan->start + std::min(*bends_.stop_after_bytes, plan->end - plan->start);
    end_status_ = bends_.stop_after_bytes && script.status ? *script.status : grpc::Status::OK;
    // The response head goes out now, before any frame, as a server that hands over its stream
    // does: the client stops timing the call's start here.
    StartSendInitialMetadata();
    if (bends_.stall_after_head) {
      stall();
      return;
    }
    write_next();
  }

  Chunk metadata_frame(const StreamPlan& plan) const {
    std::uint64_t total = plan.content->size();
    std::uint64_t offset = plan.start;
    std::uint64_t length = plan.end - plan.start;
    // Only a range that runs to the end has its length follow the announced total: a total of 1000
    // with start 200 gives 800. A total at or below the start gives 0, as the unsigned subtraction
    // would wrap.
    if (bends_.announced_length) {
      total = *bends_.announced_length;
      if (plan.to_the_end) length = total > plan.start ? total - plan.start : 0;
    }
    const AnnouncedMetadata& announced = bends_.metadata;
    Chunk chunk;
    auto* metadata = chunk.mutable_metadata();
    // A scripted snapshot wins over no_snapshot, which only suppresses the plan's own.
    if (announced.snapshot) {
      *metadata->mutable_snapshot() = *announced.snapshot;
    } else if (plan.snapshot && !announced.no_snapshot) {
      *metadata->mutable_snapshot() = *plan.snapshot;
    }
    // The individually announced values are applied last, so they override what announced_length
    // produced above.
    metadata->set_total_length(announced.total_length.value_or(total));
    metadata->set_offset(announced.offset.value_or(offset));
    metadata->set_length(announced.length.value_or(length));
    metadata->set_mime_type(plan.mime_type);
    std::string digest = bends_.digest.value_or(plan.content->sha256());
    // Runs after the override, so a scripted digest is upper-cased too. The unsigned char
    // parameter matters because toupper is undefined for negative values other than EOF.
    if (bends_.upper_case_digest) {
      std::ranges::transform(digest, digest.begin(),
                             [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    metadata->set_sha256(std::move(digest));
    // Resolved at compile time, so the artifact instantiation needs no candidate revision field in
    // its metadata message.
    if constexpr (std::is_same_v<Chunk, v2::ResourceChunk>) {
      if (announced.candidate_revision) {
        metadata->set_candidate_revision(*announced.candidate_revision);
      } else if (plan.candidate_revision && !announced.no_candidate_revision) {
        metadata->set_candidate_revision(*plan.candidate_revision);
      }
    }
    return chunk;
  }

  // The next frame, or the end of the stream; data frames wait out the script's pacing first,
  // holding no thread.
  void write_next() override {
    if (!prefix_.empty()) {
      frame_ = std::move(prefix_.front());
      prefix_.pop_front();
      StartWrite(&frame_);
      return;
    }
    // An empty range comes here straight after the queued frames and ends without a data frame.
    if (next_ >= stop_) {
      Finish(end_status_);
      return;
    }
    if (bends_.piece_delay.count() == 0) {
      write_piece();
      return;
    }
    after(bends_.piece_delay, [this] { write_piece(); });
  }

  void write_piece() {
    // The last piece is whatever remains: with chunk_bytes 4, next_ 8 and stop_ 10 it is 2 bytes.
    // chunk_bytes must be above zero, or next_ would not advance.
    auto length =
        static_cast<std::size_t>(std::min<std::uint64_t>(bends_.chunk_bytes, stop_ - next_));
    Chunk chunk;
    auto* data = chunk.mutable_data();
    // Only the announced offset of the first piece is shifted; the bytes still come from next_. A
    // negative shift works through unsigned wrap-around: -10 on a piece at 100 announces 90.
    data->set_offset(next_ + (first_piece_ ? static_cast<std::uint64_t>(bends_.offset_shift) : 0));
    std::string* content = data->mutable_content();
    content->resize(length);
    content_->read(next_, std::span<char>(content->data(), length));
    next_ += length;
    first_piece_ = false;
    frame_ = byte_buffer_of(chunk);
    StartWrite(&frame_);
  }

  // Logs the call with its decoded request; before the call ends, so before OnDone can look.
  void record_request() {
    // The message type is looked up by path, so the path must name a known protocol method. A
    // request that does not parse is recorded as null.
    auto request = new_message(*protocol_method(path_)->input_type());
    record(detail::parse_message(request_, *request) ? request.get() : nullptr);
  }

  std::string path_;
  StreamPlanner planner_;
  StreamScript bends_;
  std::deque<grpc::ByteBuffer> prefix_;  // frames before the pieces
  // A member because gRPC needs the buffer to stay alive and unchanged until the write completes.
  grpc::ByteBuffer frame_;
  // Kept here because the plan it comes from is local to open_stream(), while pieces are read
  // after that returns.
  SharedContent content_;
  // Absolute offsets into the content, not into the range; stop_ is exclusive.
  std::uint64_t next_ = 0;
  std::uint64_t stop_ = 0;
  bool first_piece_ = true;
  grpc::Status end_status_;
};

}  // namespace

grpc::ServerGenericBidiReactor* new_byte_stream_call(CallEnvironment environment,
                                                     std::string_view path, ChunkKind kind,
                                                     StreamPlanner planner, std::string peer,
                                                     RecordCall record) {
  if (kind == ChunkKind::artifact) {
    return new ByteStreamCall<v2::ArtifactChunk>(environment, path, std::move(planner),
                                                 std::move(peer), std::move(record));
  }
  return new ByteStreamCall<v2::ResourceChunk>(environment, path, std::move(planner),
                                               std::move(peer), std::move(record));
}

}  // namespace wendle::standin
