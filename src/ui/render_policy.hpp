// How the web view draws. Without a graphics processor the machine has no DRM render node (a
// virtual machine, a server, a test display), and WebKit's accelerated paths then run on Mesa's
// software rasteriser: shaders compiled with LLVM, every frame composited on the processor. A
// document's first page then costs seconds of processor time and scrolling stutters, so there the
// view draws without acceleration, the way the processor draws best. With a render node WebKit
// decides as it does by default.
#pragma once

#include <filesystem>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

namespace wendle::ui {

// Whether `folder` (the DRM device folder) holds a render node ("renderD" followed by a number).
bool has_render_node(const std::filesystem::path& folder = "/dev/dri");

// The environment the toolkit is started with, from has_render_node(`folder`): without a render
// node GTK does not probe GL for its visuals while it opens the display, which would load and
// initialise Mesa's software GL (LLVM among it), a tenth of a second of the start that nothing in
// the window uses. (WebKit's own renderer of shared buffers stays: without it the drawn page
// reaches the screen later.) A variable the user set is kept.
struct RenderVariable {
  const char* name;
  const char* value;
};
std::vector<RenderVariable> render_environment(const std::filesystem::path& folder = "/dev/dri");

// Sets render_environment() in the process's environment (children inherit it: GTK programs
// started from here draw without GL too, as the machine would have them do anyway). Main thread,
// before GTK is initialised and before any other thread reads the environment.
void apply_render_environment();

// Sets the view's hardware acceleration policy from has_render_node(). Main thread, before the
// view loads its page.
void apply_render_policy(WebKitWebView* view);

}  // namespace wendle::ui
