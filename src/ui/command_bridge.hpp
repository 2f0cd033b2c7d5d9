// The command bridge: the page posts {"command", "payload" | "bytes"} to the script message
// handler "wendle" and awaits the reply (see bridge_messages.hpp for the envelope). Each message
// becomes an app::Invocation whose responder may answer from any thread; the answer is carried to
// the main thread through the main queue and handed to the page there as one JSON text. Only the
// app's own page is answered. Main thread, except the responders it hands out.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "app/dispatch/invocation.hpp"
#include "ui/byte_tickets.hpp"
#include "ui/gobject_ptr.hpp"
#include "ui/main_queue.hpp"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _JSCValue JSCValue;

namespace wendle::ui {

class CommandBridge {
 public:
  using Route = std::move_only_function<void(app::Invocation)>;

  // Registers the handler on `content`, the view's content manager. `queue` must stop running jobs
  // (be closed) before the bridge is destroyed: the responders' jobs point at it.
  CommandBridge(WebKitWebView* view, WebKitUserContentManager* content, MainQueue& queue,
                std::shared_ptr<ByteTickets> tickets, Route route);
  // Unregisters the handler. Calls still waiting for an answer hear the unanswered code.
  ~CommandBridge();
  CommandBridge(const CommandBridge&) = delete;
  CommandBridge& operator=(const CommandBridge&) = delete;

  // The page's process has ended: the calls it was waiting for are let go (their replies go to
  // a process that is gone, and WebKit drops them), and an answer that comes for one of them
  // later is dropped, so that nothing of that page, bytes least of all, is kept for the next.
  void drop_page_calls();

 private:
  class Pending;

  void receive(JSCValue* message, WebKitScriptMessageReply* reply);
  void complete(std::uint64_t id, app::CommandAnswer answer);

  WebKitWebView* view_;
  GObjectPtr<WebKitUserContentManager> content_;
  MainQueue& queue_;
  std::shared_ptr<ByteTickets> tickets_;
  Route route_;
  std::map<std::uint64_t, Pending> pending_;
  std::uint64_t next_id_ = 1;
  SignalConnection message_signal_;
};

}  // namespace wendle::ui
