/*
 * Grabs a display's whole screen into a shared memory segment and counts the pixels near a given
 * colour. Opening connects to the display, checks that the pixel layout is the one the counting
 * loop assumes, then creates the segment and attaches it on both sides. Each count refreshes that
 * same image before scanning it, so a count overwrites the previous grab.
 */
#include "screen_watch.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace wendle::bench {

struct ScreenWatch::State {
  Display* display = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  bool attached = false;

  // Copes with a half-built state, since open can fail at any step. The server's side is detached
  // while the connection is still open, and the connection is closed last.
  ~State() {
    if (attached) XShmDetach(display, &segment);
    if (image) {
      // XDestroyImage would otherwise try to free this memory, which did not come from the heap.
      image->data = nullptr;  // the shared segment, released below
      XDestroyImage(image);
    }
    if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char*>(-1)) ::shmdt(segment.shmaddr);
    if (display) XCloseDisplay(display);
  }
};

ScreenWatch::ScreenWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here, where State is complete, because unique_ptr must be able to delete it. A
// moved-from watch holds no state, so count must not be called on it.
ScreenWatch::~ScreenWatch() = default;
ScreenWatch::ScreenWatch(ScreenWatch&& other) noexcept = default;

base::Result<ScreenWatch> ScreenWatch::open(const ui::testing::PrivateDisplay& private_display) {
  const std::string& display = private_display.name();
  // The display's cookie for this process's connections (its environment names no authority).
  std::string protocol = "MIT-MAGIC-COOKIE-1";
  // Copied because XSetAuthorization takes writable pointers. It must run before XOpenDisplay,
  // which uses the cookie when connecting.
  std::string cookie = private_display.cookie();
  XSetAuthorization(protocol.data(), static_cast<int>(protocol.size()), cookie.data(),
                    static_cast<int>(cookie.size()));
  auto state = std::make_unique<State>();
  state->display = XOpenDisplay(display.c_str());
  if (!state->display) return base::fail("display_not_opened", display);
  if (!XShmQueryExtension(state->display)) return base::fail("no_shared_memory_images", display);
  const int screen = DefaultScreen(state->display);
  Visual* visual = DefaultVisual(state->display, screen);
  // Count extracts the channels with fixed shifts of 16, 8 and 0, which is right only for these
  // masks.
  if (visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 || visual->blue_mask != 0xff)
    return base::fail("unexpected_visual", display);
  state->image = XShmCreateImage(state->display, visual, DefaultDepth(state->display, screen),
                                 ZPixmap, nullptr, &state->segment, ui::testing::kDisplayWidth,
                                 ui::testing::kDisplayHeight);
  if (!state->image || state->image->bits_per_pixel != 32)
    return base::fail("unexpected_image_format", display);
  // Sized by bytes_per_line, which includes any padding at the end of a row.
  state->segment.shmid =
      ::shmget(IPC_PRIVATE,
               static_cast<std::size_t>(state->image->bytes_per_line) * ui::testing::kDisplayHeight,
               IPC_CREAT | 0600);
  if (state->segment.shmid < 0) return base::fail("no_shared_memory", display);
  // This mapping keeps the segment alive after it is marked for removal; Linux still lets the
  // server attach it by id.
  state->segment.shmaddr = static_cast<char*>(::shmat(state->segment.shmid, nullptr, 0));
  ::shmctl(state->segment.shmid, IPC_RMID, nullptr);  // gone once both sides let go
  if (state->segment.shmaddr == reinterpret_cast<char*>(-1))
    return base::fail("no_shared_memory", display);
  state->image->data = state->segment.shmaddr;
  state->segment.readOnly = False;
  state->attached = XShmAttach(state->display, &state->segment);
  if (!state->attached) return base::fail("no_shared_memory", display);
  // Waits until the server has processed the attach request.
  XSync(state->display, False);
  return ScreenWatch(std::move(state));
}

long ScreenWatch::count(unsigned red, unsigned green, unsigned blue) {
  State& s = *state_;
  // A failed grab gives 0, the same as a screen without the colour.
  if (!XShmGetImage(s.display, DefaultRootWindow(s.display), s.image, 0, 0, AllPlanes)) return 0;
  constexpr int kTolerance = 12;
  auto near = [](unsigned a, unsigned b) {
    // The unsigned difference may wrap; the cast makes it negative again, so 250 against 255 gives
    // -5 and passes.
    return std::abs(static_cast<int>(a - b)) <= kTolerance;
  };
  long found = 0;
  for (int y = 0; y < ui::testing::kDisplayHeight; y += 2) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        s.image->data + static_cast<std::ptrdiff_t>(y) * s.image->bytes_per_line);
    for (int x = 0; x < ui::testing::kDisplayWidth; x += 2) {
      const std::uint32_t pixel = row[x];
      found += near((pixel >> 16) & 0xff, red) && near((pixel >> 8) & 0xff, green) &&
               near(pixel & 0xff, blue);
    }
  }
  // Each sample stands for a block of 2 by 2 pixels: 150 matches are reported as 600.
  return found * 4;
}

}  // namespace wendle::bench
