#include "ui/command_bridge.hpp"

#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <variant>

#include "app/app_errors.hpp"
#include "base/utf8.hpp"
#include "ui/app_origin.hpp"
#include "ui/bridge_messages.hpp"
#include "ui/guarded_callback.hpp"
#include "ui/ui_errors.hpp"

namespace wendle::ui {
namespace {

std::string utf8_text(std::string text) {
  return base::is_valid_utf8(text) ? text : base::lossy_utf8(text);
}

}  // namespace

// One call waiting for its answer. The page hears exactly once: the answer, or "command_failed"
// when the call is let go without one (the bridge goes away before the answer arrives: answers
// posted to the closed main queue are dropped; or the page's process ended). Main thread.
//
// The answer travels as the text of the reply's error message, which WebKit hands to the page as
// the message of the post's rejection; the page's bridge reads the envelope from it. A reply
// value would have to be a JavaScript value made in the JavaScript context WebKit lent the shell
// with the message, and WebKit lets that context go after ten idle seconds and makes a new one:
// values made late in a context WebKit has let go of corrupt the shell's heap (WebKit's allocator
// ended the program when many calls were answered more than ten seconds late). A context of the
// shell's own is no way out with WebKitGTK 2.50: a string made in a context from jsc_context_new()
// (kept for the bridge's life, made on first use) and handed to
// webkit_script_message_reply_return_value ended the program in WebKit's allocator within seconds
// ("pas panic: deallocation did fail"), on time or late, in the window tests of drafts and late
// answers. A text needs no context at all, so nothing of the message is kept while the call waits,
// and it is the cheapest form besides: the page parses one string instead of the shell building a
// tree of values that WebKit then copies. The page's bridge (web/src/bridge/bridge.ts) is the one
// reader of the channel and tells an answer from a failure by the envelope, not by how the post
// settled.
class CommandBridge::Pending {
 public:
  explicit Pending(WebKitScriptMessageReply* reply)
      : reply_(webkit_script_message_reply_ref(reply)) {}
  Pending(Pending&&) noexcept = default;
  Pending& operator=(Pending&&) = delete;
  ~Pending() {
    if (reply_) guarded("unanswered call", [&] { settle(error_reply_text(app::kCommandFailed)); });
  }

  // Replies with an envelope (bridge_messages.hpp): JSON text, valid UTF-8 and free of NUL bytes
  // (the envelope's writer escapes control characters), so the C string carries all of it.
  void settle(const std::string& envelope) {
    // Only an answer that is no JSON text can hold a NUL byte, where the C string would cut it.
    if (envelope.find('\0') != std::string::npos)
      return settle(error_reply_text(kAnswerNotJsonText));
    auto reply = std::move(reply_);
    webkit_script_message_reply_return_error_message(reply.get(), envelope.c_str());
  }

 private:
  // A member type of the class rather than of this file's anonymous namespace: the class is
  // declared in the header, so its members' types need a name outside this file.
  struct ReplyRelease {
    void operator()(WebKitScriptMessageReply* reply) const {
      webkit_script_message_reply_unref(reply);
    }
  };

  std::unique_ptr<WebKitScriptMessageReply, ReplyRelease> reply_;
};

CommandBridge::CommandBridge(WebKitWebView* view, WebKitUserContentManager* content,
                             MainQueue& queue, std::shared_ptr<ByteTickets> tickets, Route route)
    : view_(view),
      content_(GObjectPtr<WebKitUserContentManager>::hold(content)),
      queue_(queue),
      tickets_(std::move(tickets)),
      route_(std::move(route)) {
  const std::string signal =
      "script-message-with-reply-received::" + std::string(kBridgeHandlerName);
  auto on_message = +[](WebKitUserContentManager*, JSCValue* message,
                        WebKitScriptMessageReply* reply, gpointer self) -> gboolean {
    guarded("command bridge message",
            [&] { static_cast<CommandBridge*>(self)->receive(message, reply); });
    return TRUE;
  };
  // Connected before the name is registered, so no message can come in unheard.
  message_signal_ = SignalConnection(content, signal.c_str(), G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content, std::string(kBridgeHandlerName).c_str(), nullptr);
}

CommandBridge::~CommandBridge() {
  webkit_user_content_manager_unregister_script_message_handler(
      content_.get(), std::string(kBridgeHandlerName).c_str());
  message_signal_.disconnect();
}

void CommandBridge::drop_page_calls() { pending_.clear(); }

void CommandBridge::receive(JSCValue* message, WebKitScriptMessageReply* reply) {
  const char* page = webkit_web_view_get_uri(view_);
  if (!page || !is_app_url(page)) {
    // Not our page, so not our bridge module: a plain rejection with a fixed text.
    return webkit_script_message_reply_return_error_message(reply,
                                                            std::string(kForeignPageText).c_str());
  }
  const std::uint64_t id = next_id_++;
  pending_.emplace(id, Pending(reply));

  std::unique_ptr<char, decltype(&g_free)> json(jsc_value_to_json(message, 0), &g_free);
  if (!json) return complete(id, base::fail("invalid bridge message: not JSON"));
  auto request = parse_bridge_request(json.get());
  if (!request) return complete(id, base::fail(std::move(request.error())));

  // The only thing a responder carries off the main thread is the call's number.
  app::Responder responder([queue = &queue_, bridge = this, id](app::CommandAnswer answer) {
    queue->post([bridge, id, answer = std::move(answer)]() mutable {
      bridge->complete(id, std::move(answer));
    });
  });
  // Should the routing fail, the responder, let go unanswered, answers "command_failed".
  route_(app::Invocation{std::move(request->command), std::move(request->payload),
                         std::move(responder)});
}

void CommandBridge::complete(std::uint64_t id, app::CommandAnswer answer) {
  auto node = pending_.extract(id);
  if (node.empty()) return;
  Pending& call = node.mapped();
  if (!answer) return call.settle(error_reply_text(utf8_text(std::move(answer.error().code))));
  if (auto* json = std::get_if<app::JsonText>(&*answer))
    return call.settle(json_reply_text(utf8_text(std::move(json->text))));

  auto& bytes = std::get<app::CommandBytes>(*answer);
  const std::size_t length = bytes.size();
  auto ticket = tickets_->add(std::move(bytes));
  if (!ticket) return call.settle(error_reply_text(utf8_text(std::move(ticket.error().code))));
  call.settle(bytes_reply_text(*ticket, length));
}

}  // namespace wendle::ui
