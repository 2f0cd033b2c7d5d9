/*
 * Admits a call by two entries of its client metadata, each of which must occur exactly once. The
 * authorization value is checked first, and the instance id is looked at only once that has
 * matched.
 */
#include "standin/engine/calls/call_authorizer.hpp"

#include <openssl/crypto.h>

#include <optional>
#include <string_view>

namespace wendle::standin {
namespace {

// A missing key and a repeated one both give nullopt. The view points into the context's metadata,
// so it must not outlive the context.
std::optional<std::string_view> single_value(const grpc::ServerContextBase& context,
                                             std::string_view key) {
  // The metadata is a multimap, so the range holds one entry for each time the client sent the
  // key.
  auto [begin, end] =
      context.client_metadata().equal_range(grpc::string_ref(key.data(), key.size()));
  if (begin == end || std::next(begin) != end) return std::nullopt;
  return std::string_view(begin->second.data(), begin->second.size());
}

}  // namespace

// The full header value is built once here, so check() compares whole values without parsing the
// scheme.
CallAuthorizer::CallAuthorizer(const std::string& secret, std::string instance_id)
    : expected_authorization_("Bearer " + secret), instance_id_(std::move(instance_id)) {}

grpc::Status CallAuthorizer::check(const grpc::ServerContextBase& context) const {
  auto authorization = single_value(context, "authorization");
  // The length is public (a bearer value of a 64-character secret); only the bytes need a
  // comparison whose time does not depend on where they differ.
  bool authorized = authorization && authorization->size() == expected_authorization_.size() &&
                    CRYPTO_memcmp(authorization->data(), expected_authorization_.data(),
                                  expected_authorization_.size()) == 0;
  if (!authorized) return {grpc::StatusCode::UNAUTHENTICATED, "missing or wrong authorization"};
  auto instance = single_value(context, "x-sidecar-instance");
  if (!instance || *instance != instance_id_) {
    return {grpc::StatusCode::UNAUTHENTICATED, "missing or wrong sidecar instance"};
  }
  return grpc::Status::OK;
}

}  // namespace wendle::standin
