// The origin the front end runs at: the custom scheme that serves the embedded assets. It is
// registered as secure and CORS-enabled, so the page is a secure context and module scripts and
// workers load from it like from any web origin.
#pragma once

#include <string>
#include <string_view>

namespace wendle::ui {

inline constexpr std::string_view kAppScheme = "wendle";
inline constexpr std::string_view kAppOrigin = "wendle://app";

// Where the page fetches the bytes of a byte answer (followed by the answer's ticket).
inline constexpr std::string_view kBytesPathPrefix = "/__bridge/bytes/";

// What every served file carries: only the app's own origin may supply scripts, styles, fonts,
// workers and connections; no plugins, frames, base changes or form posts. Styles may be inline
// (the front end's components set style attributes); images may also be data and blob URLs
// (rendered pages, icons).
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: "
    "blob:; "
    "font-src 'self' data:; connect-src 'self'; worker-src 'self' blob:; object-src 'none'; "
    "frame-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// The URL of a served path ("index.html" -> "wendle://app/index.html").
std::string app_url(std::string_view path);

// Whether a URL (as WebKit reports it, normalised) lies under the app's origin. Anything else —
// another scheme, another host, user information, a port — is outside.
bool is_app_url(std::string_view url);

}  // namespace wendle::ui
