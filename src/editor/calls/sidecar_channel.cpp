#include "editor/calls/sidecar_channel.hpp"

#include <grpc/compression.h>
#include <grpc/grpc.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

#include <string>

namespace wendle::editor::calls {

ChannelHandle make_sidecar_channel(std::uint16_t port) {
  grpc::ChannelArguments arguments;
  arguments.SetMaxReceiveMessageSize(kReplySizeLimit);
  arguments.SetMaxSendMessageSize(-1);
  arguments.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
  arguments.SetInt(GRPC_ARG_ENABLE_RETRIES, 0);
  arguments.SetInt(GRPC_COMPRESSION_CHANNEL_ENABLED_ALGORITHMS_BITSET, 1 << GRPC_COMPRESS_NONE);
  arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
  // A refused or silent sidecar must not keep the connection step waiting past its 2 s.
  arguments.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, 100);
  arguments.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 100);
  // The receive window is the one grpc sizes by probing the bandwidth-delay product. With the
  // probe off, grpc 1.51 keeps a stream's window at 64 KiB (the look-ahead setting does not widen
  // it) and opens it only for the message a read waits for: every 256 KiB piece of a byte stream
  // then waits for a window update, and a 64 MiB document streamed at about half the speed of a
  // plain client.
  const std::string target = "ipv4:127.0.0.1:" + std::to_string(port);
  return grpc::CreateCustomChannel(target, grpc::InsecureChannelCredentials(), arguments);
}

bool connect_sidecar_channel(const ChannelHandle& channel, std::chrono::milliseconds timeout) {
  return channel->WaitForConnected(std::chrono::system_clock::now() + timeout);
}

}  // namespace wendle::editor::calls
