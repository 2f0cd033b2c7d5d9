#include "ui/command_bridge.hpp"

#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <variant>

#include "base/utf8.hpp"
#include "ui/app_origin.hpp"
#include "ui/bridge_messages.hpp"
#include "ui/guarded_callback.hpp"

namespace wendle::ui {
namespace {

struct ReplyRelease {
  void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};
using ReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ReplyRelease>;

std::string utf8_text(std::string text) { return base::is_valid_utf8(text) ? text : base::lossy_utf8(text); }

void reject(WebKitScriptMessageReply* reply, std::string text) {
  webkit_script_message_reply_return_error_message(reply, utf8_text(std::move(text)).c_str());
}

}  // namespace

struct CommandBridge::Pending {
  ReplyPtr reply;
  GObjectPtr<JSCContext> context;  // where the reply value is made
};

CommandBridge::CommandBridge(WebKitWebView* view, WebKitUserContentManager* content, MainQueue& queue,
                             std::shared_ptr<ByteTickets> tickets, Route route)
    : view_(view),
      content_(GObjectPtr<WebKitUserContentManager>::hold(content)),
      queue_(queue),
      tickets_(std::move(tickets)),
      route_(std::move(route)) {
  const std::string signal = "script-message-with-reply-received::" + std::string(kBridgeHandlerName);
  auto on_message = +[](WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                        gpointer self) -> gboolean {
    guarded("command bridge message", [&] { static_cast<CommandBridge*>(self)->receive(message, reply); });
    return TRUE;
  };
  // Connected before the name is registered, so no message can come in unheard.
  message_signal_ = SignalConnection(content, signal.c_str(), G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, std::string(kBridgeHandlerName).c_str(),
                                                                         nullptr);
}

CommandBridge::~CommandBridge() {
  webkit_user_content_manager_unregister_script_message_handler(content_.get(), std::string(kBridgeHandlerName).c_str());
  message_signal_.disconnect();
}

void CommandBridge::receive(JSCValue* message, WebKitScriptMessageReply* reply) {
  const char* page = webkit_web_view_get_uri(view_);
  if (!page || !is_app_url(page)) return reject(reply, std::string(kForeignPageText));

  std::unique_ptr<char, decltype(&g_free)> json(jsc_value_to_json(message, 0), &g_free);
  if (!json) return reject(reply, "invalid bridge message: not JSON");
  auto request = parse_bridge_request(json.get());
  if (!request) return reject(reply, std::move(request.error()));

  const std::uint64_t id = next_id_++;
  pending_.emplace(id, Pending{ReplyPtr(webkit_script_message_reply_ref(reply)),
                               GObjectPtr<JSCContext>::hold(jsc_value_get_context(message))});
  // The only thing a responder carries off the main thread is the call's number.
  app::Responder responder([queue = &queue_, bridge = this, id](app::CommandAnswer answer) {
    queue->post([bridge, id, answer = std::move(answer)]() mutable { bridge->complete(id, std::move(answer)); });
  });
  route_(app::Invocation{std::move(request->command), std::move(request->payload), std::move(responder)});
}

void CommandBridge::complete(std::uint64_t id, app::CommandAnswer answer) {
  auto node = pending_.extract(id);
  if (node.empty()) return;
  Pending& call = node.mapped();
  if (!answer) return reject(call.reply.get(), std::move(answer.error()));

  std::string text;
  if (auto* json = std::get_if<app::JsonText>(&*answer)) {
    text = json_reply_text(utf8_text(std::move(json->text)));
  } else {
    auto& bytes = std::get<app::CommandBytes>(*answer);
    const std::size_t length = bytes.size();
    auto ticket = tickets_->add(std::move(bytes));
    if (!ticket) return reject(call.reply.get(), std::move(ticket.error()));
    text = bytes_reply_text(*ticket, length);
  }
  JSCValue* value = jsc_value_new_from_json(call.context.get(), text.c_str());
  if (!value) {
    jsc_context_clear_exception(call.context.get());
    return reject(call.reply.get(), "the answer is not valid JSON");
  }
  webkit_script_message_reply_return_value(call.reply.get(), value);
  g_object_unref(value);
}

}  // namespace wendle::ui
