// How the web view draws. Without a graphics processor the machine has no DRM render node (a
// virtual machine, a server, a test display), and WebKit's accelerated paths then run on Mesa's
// software rasteriser: shaders compiled with LLVM, every frame composited on the processor. A
// document's first page then costs seconds of processor time and scrolling stutters, so there the
// view draws without acceleration, the way the processor draws best. With a render node WebKit
// decides as it does by default.
#pragma once

#include <filesystem>

typedef struct _WebKitWebView WebKitWebView;

namespace wendle::ui {

// Whether `folder` (the DRM device folder) holds a render node ("renderD" followed by a number).
bool has_render_node(const std::filesystem::path& folder = "/dev/dri");

// Sets the view's hardware acceleration policy from has_render_node(). Main thread, before the
// view loads its page.
void apply_render_policy(WebKitWebView* view);

}  // namespace wendle::ui
