// The player's one use of Xlib, in a file of its own: Xlib's headers define macros (Status, None,
// Bool) that must not reach the other sources of the test program, which are built in batches.
#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "desktop_player.hpp"

namespace wendle::ui::testing {
namespace {

struct DisplayClose {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

base::Result<> ask_window_to_close(const std::string& window) {
  std::unique_ptr<Display, DisplayClose> display(XOpenDisplay(nullptr));
  if (!display) return base::fail("display_unavailable");
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(std::stoul(window));
  event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(display.get(), event.xclient.window, False, NoEventMask, &event))
    return base::fail("x_send_failed");
  XFlush(display.get());
  return {};
}

}  // namespace wendle::ui::testing
