#include "standin/engine/engine_service.hpp"

namespace wendle::standin {
namespace {

// A call answered at once with a failed status.
class Refusal final : public grpc::ServerGenericBidiReactor {
 public:
  explicit Refusal(grpc::Status status) { Finish(std::move(status)); }
  void OnDone() override { delete this; }
};

// One unary call: read the request, answer it, then run the method's after-reply step.
class UnaryCall final : public grpc::ServerGenericBidiReactor {
 public:
  explicit UnaryCall(const UnaryMethod& method) : method_(method) { StartRead(&request_); }

  void OnReadDone(bool ok) override {
    if (!ok) {
      Finish(grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "the call carried no request"));
      return;
    }
    grpc::Status status = method_.body(request_, reply_);
    if (!status.ok()) {
      Finish(std::move(status));
      return;
    }
    StartWriteAndFinish(&reply_, grpc::WriteOptions(), grpc::Status::OK);
  }

  void OnDone() override {
    if (method_.after_reply) method_.after_reply();
    delete this;
  }

 private:
  const UnaryMethod& method_;
  grpc::ByteBuffer request_;
  grpc::ByteBuffer reply_;
};

}  // namespace

grpc::ServerGenericBidiReactor* EngineService::CreateReactor(
    grpc::GenericCallbackServerContext* context) {
  if (grpc::Status authorized = authorizer_.check(*context); !authorized.ok()) {
    return new Refusal(authorized);
  }
  auto method = methods_.find(context->method());
  if (method == methods_.end()) {
    return new Refusal(
        grpc::Status(grpc::StatusCode::UNIMPLEMENTED, "unknown method " + context->method()));
  }
  return new UnaryCall(method->second);
}

}  // namespace wendle::standin
