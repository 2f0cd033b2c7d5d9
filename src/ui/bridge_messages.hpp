// The command bridge's one envelope, in both directions, as JSON text. GTK-free.
//
// Page to shell (posted to the script message handler "wendle"):
//   {"command": name, "payload": any JSON value}   or   {"command": name, "bytes": Base64 text}
// Shell to page (the reply of that message, as JSON text carried by the post's rejection: see
// command_bridge.cpp):
//   {"json": value}                                  a JSON answer
//   {"bytes": {"ticket": text, "length": n}}         a byte answer, fetched at kBytesPathPrefix +
//   ticket
//   {"error": text}                                  a failure: the page's invoke rejects with the
//   text
// An error's text is a JSON string inside the envelope, so a NUL byte in it (a command name can
// hold one) travels escaped and the C string of the reply carries all of it.
// Events reach the page as a call of the page's event hook, built by event_script.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/command_args.hpp"
#include "base/result.hpp"

namespace wendle::ui {

// The script message handler the page posts to.
inline constexpr std::string_view kBridgeHandlerName = "wendle";
// The function the page's bridge module defines to receive events: (event name, payload).
inline constexpr std::string_view kEventHookName = "__wendleEvent";
// The script that asks the page, when the user closes the window, whether it takes the close
// over (to ask about unsaved work first): it evaluates to true then. The page closes the window
// itself later, with window.close(). Any other answer, or none, lets the window close.
inline constexpr std::string_view kCloseRequestScript = "window.__wendleCloseRequest?.() === true";

// The message with which the page tells the shell that it has drawn its first page itself, so
// that the shell's picture of that page can go. The shell answers it (null); it is no command of
// the application.
inline constexpr std::string_view kLaunchPictureDoneCommand = "launch_picture_done";
// The message with which the page tells the shell where its page view lies ({"left", "top"} of
// its box in the view's pixels) while the shell's picture may be up: a page view laid out
// otherwise than the picture assumed puts page 1 elsewhere, and the picture goes. Answered like
// the one above.
inline constexpr std::string_view kLaunchPictureLayoutCommand = "launch_picture_layout";

struct BridgeRequest {
  std::string command;
  base::InvokePayload payload;  // an empty object when the page sent none
};

// Reads one message. The error is the text the call is rejected with.
[[nodiscard]] base::Result<BridgeRequest> parse_bridge_request(std::string_view json_text);

// The reply texts. `answer_json` must be one JSON value.
std::string json_reply_text(std::string_view answer_json);
std::string bytes_reply_text(std::string_view ticket, std::size_t length);
// `error` must be valid UTF-8.
std::string error_reply_text(std::string_view error);

// The script that hands an event to the page: every text in it is a JSON literal, made safe for
// JavaScript source (invalid UTF-8 replaced, U+2028 and U+2029 escaped), so neither the name nor
// the payload can end the call and run code of its own.
std::string event_script(std::string_view event, const base::JsonValue& payload);

}  // namespace wendle::ui
