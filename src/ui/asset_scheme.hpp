// The app scheme: serves the embedded assets, decompressed from memory, with their MIME types and
// the content-security policy, and hands out the bytes of byte answers against their tickets.
// Registered as secure and CORS-enabled. Main thread.
#pragma once

#include <memory>
#include <span>

#include "ui/byte_tickets.hpp"
#include "ui/embedded_asset.hpp"

typedef struct _WebKitWebContext WebKitWebContext;

namespace wendle::ui {

// Registers the scheme on `context`, which keeps what it needs (the table and the tickets) for as
// long as it lives.
void install_asset_scheme(WebKitWebContext* context, std::span<const EmbeddedAsset> assets,
                          std::shared_ptr<ByteTickets> tickets);

}  // namespace wendle::ui
