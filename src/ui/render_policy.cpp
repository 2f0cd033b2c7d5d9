/*
 * Looks for a render node and, where there is none, turns off GDK's GL through the environment and
 * WebKit's acceleration through the view's settings.
 */
#include "ui/render_policy.hpp"

#include <webkit2/webkit2.h>

#include <algorithm>

namespace wendle::ui {

bool has_render_node(const std::filesystem::path& folder) {
  // A folder that cannot be opened gives an empty range here instead of an exception, and so
  // counts as having no node.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    constexpr std::string_view kPrefix = "renderD";
    // The length test is needed because all_of holds for an empty range: "renderD128" matches, a
    // bare "renderD" does not.
    if (name.size() > kPrefix.size() && name.starts_with(kPrefix) &&
        std::all_of(name.begin() + kPrefix.size(), name.end(),
                    [](char c) { return c >= '0' && c <= '9'; }))
      return true;
  }
  return false;
}

std::vector<RenderVariable> render_environment(const std::filesystem::path& folder) {
  if (has_render_node(folder)) return {};
  return {{"GDK_GL", "disable"}};
}

void apply_render_environment() {
  for (const RenderVariable& variable : render_environment())
    g_setenv(variable.name, variable.value, FALSE);
}

void apply_render_policy(WebKitWebView* view) {
  if (has_render_node()) return;
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace wendle::ui
