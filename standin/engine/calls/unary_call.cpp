#include "standin/engine/calls/unary_call.hpp"

#include <exception>
#include <new>

#include "standin/engine/calls/message_bytes.hpp"
#include "standin/engine/calls/reply_padding.hpp"
#include "standin/engine/calls/scripted_call.hpp"
#include "standin/engine/protocol/detailed_refusal.hpp"
#include "standin/engine/protocol/protocol_methods.hpp"

namespace wendle::standin {
namespace {

// Bytes that no message decodes from: a length-delimited field 1 that claims five bytes and
// brings two.
constexpr std::string_view kUndecodableBytes =
    "\x0a\x05"
    "ab";

void set_instance_id(google::protobuf::Message& reply, const std::string& instance_id) {
  const auto* field = reply.GetDescriptor()->FindFieldByName("instance_id");
  reply.GetReflection()->SetString(&reply, field, instance_id);
}

class UnaryCall final : public ScriptedCall {
 public:
  UnaryCall(const UnaryMethod& method, const google::protobuf::MethodDescriptor& descriptor,
            CallEnvironment environment, std::string peer, RecordRequest record)
      : ScriptedCall(environment, std::move(peer)),
        method_(method),
        descriptor_(descriptor),
        path_(method_path(descriptor)),
        record_(std::move(record)) {
    StartRead(&request_);
  }

  // Only the first of two replies (a scripted extra reply) comes here.
  void OnWriteDone(bool ok) override {
    if (!ok) {
      Finish(grpc::Status(grpc::StatusCode::CANCELLED, "the reply could not be sent"));
      return;
    }
    StartWriteAndFinish(&extra_, grpc::WriteOptions(), end_status_);
  }

  void OnDone() override {
    // A call whose request never came is still logged, once.
    if (!recorded_) record_(nullptr);
    if (method_.after_reply) method_.after_reply();
    delete this;
  }

 private:
  // Every path ends with one Finish (or a write that finishes); nothing of the call is touched
  // after it.
  void answer() override {
    record_request();
    const CallScript& script = environment_.script.next_call(path_);
    auto reply = new_message(*descriptor_.output_type());
    grpc::Status status;
    if (script.reply) {
      // With a status as well, the reply goes out first and the status ends the call after it.
      reply->CopyFrom(*script.reply);
      if (script.status) end_status_ = *script.status;
    } else if (script.status && !method_.runs_scripted_status) {
      status = *script.status;
    } else {
      status = answered_by_body(script, *reply);
    }
    if (status.ok() && script.instance_id) set_instance_id(*reply, *script.instance_id);

    after_scripted_delay(
        script, [this, &script, status = std::move(status), reply = std::move(reply)]() mutable {
          send(script, status, *reply);
        });
  }

  // The method's own answer. The worker pool drops what a job throws, so a method that throws (a
  // reader of a document too large for the memory left, say) would leave the call unanswered
  // until the client's deadline: it is answered with the failure instead.
  grpc::Status answered_by_body(const CallScript& script, google::protobuf::Message& reply) {
    try {
      return method_.body(request_, script, reply);
    } catch (const std::bad_alloc&) {
      return status_of(detailed_refusal(grpc::StatusCode::RESOURCE_EXHAUSTED,
                                        "the document takes more memory than the engine has",
                                        "editor_document_too_large"));
    } catch (const std::exception&) {
      return grpc::Status(grpc::StatusCode::INTERNAL, "the engine could not answer the call");
    }
  }

  // The outcome worked out by `answer`, once the script's delay has passed.
  void send(const CallScript& script, const grpc::Status& status,
            google::protobuf::Message& reply) {
    if (!status.ok()) {
      Finish(status);
      return;
    }
    if (script.no_reply) {
      Finish(grpc::Status::OK);
      return;
    }
    if (script.reply_bytes && !pad_to_size(reply, *script.reply_bytes)) {
      Finish(grpc::Status(
          grpc::StatusCode::FAILED_PRECONDITION,
          "the reply cannot be made " + std::to_string(*script.reply_bytes) + " bytes long"));
      return;
    }
    reply_ = byte_buffer_of(reply);
    if (!script.extra_reply) {
      StartWriteAndFinish(&reply_, grpc::WriteOptions(), end_status_);
      return;
    }
    extra_ = *script.extra_reply == ExtraReply::copy
                 ? byte_buffer_of(reply)
                 : byte_buffer_of(std::string(kUndecodableBytes));
    StartWrite(&reply_);
  }

  // Logs the call with its decoded request; before the call ends, so before OnDone can look.
  void record_request() {
    recorded_ = true;
    auto request = new_message(*descriptor_.input_type());
    record_(detail::parse_message(request_, *request) ? request.get() : nullptr);
  }

  const UnaryMethod& method_;
  const google::protobuf::MethodDescriptor& descriptor_;
  std::string path_;
  RecordRequest record_;
  bool recorded_ = false;
  grpc::ByteBuffer reply_;
  grpc::ByteBuffer extra_;
  grpc::Status end_status_;  // OK unless the script pairs a reply with a status
};

}  // namespace

grpc::ServerGenericBidiReactor* new_unary_call(const UnaryMethod& method,
                                               const google::protobuf::MethodDescriptor& descriptor,
                                               CallEnvironment environment, std::string peer,
                                               RecordRequest record) {
  return new UnaryCall(method, descriptor, environment, std::move(peer), std::move(record));
}

const UnaryMethod& empty_reply_method() {
  static const UnaryMethod method{[](const grpc::ByteBuffer&, const CallScript&,
                                     google::protobuf::Message&) { return grpc::Status::OK; },
                                  false,
                                  {}};
  return method;
}

}  // namespace wendle::standin
