/*
 * Runs an X server as a child process, and counts coloured pixels on a display through an image
 * the server writes into shared memory. The two halves meet only in the display name: start()
 * returns once the server has reported its number, and that name can then be given to
 * ScreenWatch::open(). A watch should be destroyed before the display it reads, because Xlib by
 * default ends the process when its connection breaks.
 */
#include "private_display.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace wendle::bench {

base::Result<PrivateDisplay> PrivateDisplay::start() {
  // -displayfd: the server picks a free display number and writes it to the descriptor once it
  // takes connections.
  platform::SpawnRequest request;
  request.program = "/usr/bin/Xvfb";
  // Descriptor 1 is the server's standard output, which is why that stream must be a pipe below.
  // Depth 24 suits the colour masks that open() insists on, and -noreset keeps the server from
  // resetting when its last client leaves.
  request.arguments = {"-displayfd",
                       "1",
                       "-screen",
                       "0",
                       std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24",
                       "-nolisten",
                       "tcp",
                       "-noreset"};
  request.stdin_mode = platform::StdioMode::null;
  request.stdout_mode = platform::StdioMode::pipe;
  request.stderr_mode = platform::StdioMode::null;
  auto spawned = platform::spawn_process(request);
  if (!spawned) return base::fail("xvfb_not_started", spawned.error().code);
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // The number may arrive in pieces, so only the newline marks it complete: "9" followed by "9\n"
  // must give display :99, not :9. The deadline is fixed before the loop, so partial reads don't
  // extend the wait.
  while (number.empty() || number.back() != '\n') {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd wait{spawned->stdout_pipe.get(), POLLIN, 0};
    if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
      return base::fail("xvfb_not_ready", "no display number within 15 s");
    char chunk[32];
    const ssize_t got = ::read(spawned->stdout_pipe.get(), chunk, sizeof(chunk));
    if (got <= 0) return base::fail("xvfb_not_ready", "the server ended before it was ready");
    number.append(chunk, static_cast<std::size_t>(got));
  }
  number.pop_back();
  return PrivateDisplay(std::move(spawned->child), ":" + number);
}

// A moved-from object holds no server and does nothing here. Otherwise destruction may block for
// up to five seconds, and the outcome is dropped because a destructor can't return it.
PrivateDisplay::~PrivateDisplay() {
  if (server_ && server_->valid())
    (void)server_->kill_and_wait_until(std::chrono::steady_clock::now() + std::chrono::seconds(5));
}

// Owns whatever open() has acquired so far, so each early return there releases just that much.
// The server detaches first, while the connection is still open, and the connection closes last.
struct ScreenWatch::State {
  Display* display = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  bool attached = false;

  ~State() {
    if (attached) XShmDetach(display, &segment);
    if (image) {
      image->data = nullptr;  // the shared segment, released below
      XDestroyImage(image);
    }
    // shmat reports failure as -1 rather than null, so both values mean there is nothing to unmap.
    if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char*>(-1)) ::shmdt(segment.shmaddr);
    if (display) XCloseDisplay(display);
  }
};

ScreenWatch::ScreenWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because destroying the unique_ptr needs the complete State, which the header only
// declares.
ScreenWatch::~ScreenWatch() = default;
ScreenWatch::ScreenWatch(ScreenWatch&& other) noexcept = default;

base::Result<ScreenWatch> ScreenWatch::open(const std::string& display) {
  auto state = std::make_unique<State>();
  state->display = XOpenDisplay(display.c_str());
  if (!state->display) return base::fail("display_not_opened", display);
  if (!XShmQueryExtension(state->display)) return base::fail("no_shared_memory_images", display);
  const int screen = DefaultScreen(state->display);
  Visual* visual = DefaultVisual(state->display, screen);
  // count() extracts the channels with fixed shifts of 16, 8 and 0 bits, so any other pixel layout
  // would give wrong matches.
  if (visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 || visual->blue_mask != 0xff)
    return base::fail("unexpected_visual", display);
  state->image = XShmCreateImage(state->display, visual, DefaultDepth(state->display, screen),
                                 ZPixmap, nullptr, &state->segment, kScreenWidth, kScreenHeight);
  // count() reads each row as 32-bit values.
  if (!state->image || state->image->bits_per_pixel != 32)
    return base::fail("unexpected_image_format", display);
  state->segment.shmid =
      ::shmget(IPC_PRIVATE, static_cast<std::size_t>(state->image->bytes_per_line) * kScreenHeight,
               IPC_CREAT | 0600);
  if (state->segment.shmid < 0) return base::fail("no_shared_memory", display);
  // The segment is marked for removal before the result is checked, so a failed mapping doesn't
  // leave it behind. Linux still lets the server attach by id while this process keeps it mapped.
  state->segment.shmaddr = static_cast<char*>(::shmat(state->segment.shmid, nullptr, 0));
  ::shmctl(state->segment.shmid, IPC_RMID, nullptr);  // gone once both sides let go
  if (state->segment.shmaddr == reinterpret_cast<char*>(-1))
    return base::fail("no_shared_memory", display);
  state->image->data = state->segment.shmaddr;
  // The server must be able to write, since it copies the screen into this segment.
  state->segment.readOnly = False;
  state->attached = XShmAttach(state->display, &state->segment);
  if (!state->attached) return base::fail("no_shared_memory", display);
  // XShmAttach only queues its request; this waits until the server has processed it.
  XSync(state->display, False);
  return ScreenWatch(std::move(state));
}

// Each call overwrites the shared image with the current screen. A failed grab returns 0, just
// like a screen without the colour.
long ScreenWatch::count(unsigned red, unsigned green, unsigned blue) {
  State& s = *state_;
  if (!XShmGetImage(s.display, DefaultRootWindow(s.display), s.image, 0, 0, AllPlanes)) return 0;
  constexpr int kTolerance = 12;
  auto near = [](unsigned a, unsigned b) {
    // The unsigned difference wraps, and the cast turns it back into a signed one: 5 against 10
    // becomes -5, a distance of 5.
    return std::abs(static_cast<int>(a - b)) <= kTolerance;
  };
  long found = 0;
  for (int y = 0; y < kScreenHeight; y += 2) {
    // Rows are stepped by the image's own byte stride, which may include padding.
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        s.image->data + static_cast<std::ptrdiff_t>(y) * s.image->bytes_per_line);
    for (int x = 0; x < kScreenWidth; x += 2) {
      const std::uint32_t pixel = row[x];
      found += near((pixel >> 16) & 0xff, red) && near((pixel >> 8) & 0xff, green) &&
               near(pixel & 0xff, blue);
    }
  }
  // Each sample stands for a 2 by 2 block, so a 10 by 10 patch gives 25 hits and returns 100. A
  // line one pixel high on an odd row is missed.
  return found * 4;
}

}  // namespace wendle::bench
