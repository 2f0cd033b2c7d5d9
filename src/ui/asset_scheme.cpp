/*
 * Answers the page's requests under the custom scheme from memory. install_asset_scheme gives
 * WebKit a callback and a heap-held state; serve then checks address, method and path in that
 * order and picks a waiting byte answer or an embedded asset. Refusals go out through respond as
 * well, so they carry the same security headers as the assets. The callback finishes with an error
 * those requests that serve did not carry to its end.
 */
#include "ui/asset_scheme.hpp"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/app_origin.hpp"
#include "ui/asset_table.hpp"
#include "ui/gobject_ptr.hpp"
#include "ui/guarded_callback.hpp"

namespace wendle::ui {
namespace {

// The span does not own the table, so the table has to outlive this state; the tickets are shared
// with the code that adds them.
struct SchemeState {
  std::span<const EmbeddedAsset> assets;
  std::shared_ptr<ByteTickets> tickets;
};

// The defaults describe a plain-text success, so Reply{404, "Not Found"} changes the status and
// reason and stays text/plain.
struct Reply {
  guint status = 200;
  const char* reason = "OK";
  std::string_view mime = "text/plain";
  bool no_store = false;  // byte answers: used once, never cached
};

template <class Bytes>
void respond(WebKitURISchemeRequest* request, const Reply& reply, Bytes body) {
  // The body moves to the heap before its address is taken: a short std::string keeps its
  // characters inside the object, so a pointer into the local body would dangle if the stream were
  // read after respond returns. The GBytes deletes the held object with its last reference.
  auto* held = new Bytes(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      held->data(), held->size(), +[](gpointer data) { delete static_cast<Bytes*>(data); }, held);
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  const auto size = static_cast<gint64>(g_bytes_get_size(bytes));
  // The stream has its own reference, so the body now lives exactly as long as something still
  // reads it.
  g_bytes_unref(bytes);

  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), size));
  const std::string mime(reply.mime);
  webkit_uri_scheme_response_set_status(response.get(), reply.status, reply.reason);
  webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
  // Once headers are set they replace WebKit's own, so the type is among them too.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy",
                              std::string(kContentSecurityPolicy).c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", reply.no_store ? "no-store" : "no-cache");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void not_found(WebKitURISchemeRequest* request) {
  respond(request, Reply{404, "Not Found"}, std::string("not found"));
}

void serve(WebKitURISchemeRequest* request, SchemeState& state) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri || !is_app_url(uri)) return not_found(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // Refused before the path is looked at, so a POST to a ticket's address does not use the ticket
  // up. HEAD is handled like GET, and a null method is let through.
  if (method && std::string_view(method) != "GET" && std::string_view(method) != "HEAD") {
    return respond(request, Reply{405, "Method Not Allowed"}, std::string("method not allowed"));
  }
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  // Percent escapes are resolved; an escaped "/" would let one name pose as another, so it fails.
  std::unique_ptr<char, decltype(&g_free)> path(
      g_uri_unescape_string(raw_path ? raw_path : "/", "/"), &g_free);
  if (!path) return not_found(request);
  const std::string_view requested(path.get());

  if (requested.starts_with(kBytesPathPrefix)) {
    // take removes the entry: the first request for "/__bridge/bytes/ab" gets the bytes held under
    // "ab", a second one gets 404.
    auto bytes = state.tickets->take(requested.substr(kBytesPathPrefix.size()));
    if (!bytes) return not_found(request);
    return respond(request, Reply{200, "OK", "application/octet-stream", true}, std::move(*bytes));
  }
  const EmbeddedAsset* asset = find_asset(state.assets, requested);
  if (!asset) return not_found(request);
  auto content = decompress_asset(*asset);
  if (!content) {
    return respond(request, Reply{500, "Internal Server Error"}, std::move(content.error().code));
  }
  respond(request, Reply{200, "OK", asset->mime_type}, std::move(*content));
}

}  // namespace

void install_asset_scheme(WebKitWebContext* context, std::span<const EmbeddedAsset> assets,
                          std::shared_ptr<ByteTickets> tickets) {
  // Freed by the destroy callback passed below. The callbacks are plain C function pointers and
  // cannot capture, so the state reaches them as user data.
  auto* state = new SchemeState{assets, std::move(tickets)};
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(),
      +[](WebKitURISchemeRequest* request, gpointer data) {
        // Becomes true once serve returns, also after a 404 or 405, because those replies have
        // already finished the request.
        const bool served = guarded<bool>("app scheme request", false, [&] {
          serve(request, *static_cast<SchemeState*>(data));
          return true;
        });
        // Every request is finished, also when serving it failed on the way.
        if (!served) {
          const GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED,
                                                    "the request could not be served"));
          webkit_uri_scheme_request_finish_error(request, error.get());
        }
      },
      state, +[](gpointer data) { delete static_cast<SchemeState*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace wendle::ui
