// The one channel to one sidecar instance.
#pragma once

#include <grpcpp/channel.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace wendle::editor::calls {

// Largest reply message (one stream message for streams) accepted; requests are not limited.
inline constexpr int kReplySizeLimit = 4 * 1024 * 1024;

using ChannelHandle = std::shared_ptr<grpc::Channel>;

// A clear-text HTTP/2 channel to 127.0.0.1:`port` of its own (no subchannel shared with another
// sidecar's channel): replies limited to 4 MiB, the receive window grpc sizes itself, no proxy
// (the bearer secret must never pass one), no retries (a changing call is re-sent only by the
// lost-response recovery), identity compression only. Connects nothing yet.
[[nodiscard]] ChannelHandle make_sidecar_channel(std::uint16_t port);

// Waits until the TCP connection exists and HTTP/2 is ready; false when that does not happen in
// `timeout`. Blocks the calling thread.
[[nodiscard]] bool connect_sidecar_channel(const ChannelHandle& channel,
                                           std::chrono::milliseconds timeout);

}  // namespace wendle::editor::calls
