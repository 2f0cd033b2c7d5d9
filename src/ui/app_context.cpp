/*
 * Builds the application's fixed description (identity, main window settings, permission grants
 * and embedded assets) and answers permission queries against those grants. The grants are
 * compile-time tables, while the asset table comes from the caller and is checked before the
 * context is returned. A bad table ends in an exception, so no context is handed out for it.
 */
#include "ui/app_context.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "app/shell/shell_port.hpp"
#include "platform/app_data_dir.hpp"
#include "ui/asset_table.hpp"

#ifndef WENDLE_VERSION
#error "WENDLE_VERSION must be defined by the build"
#endif

namespace wendle::ui {
namespace {

// The data folders and the single-instance folder are named after the same identifier.

constexpr std::array<std::string_view, 1> kMainWindowOnly{app::kMainWindowLabel};
constexpr std::array<std::string_view, 3> kMainWindowPermissions{
    kAppCommandsPermission, kDialogOpenPermission, kDialogSavePermission};
constexpr std::array<Capability, 1> kCapabilities{
    Capability{"main-window", kMainWindowOnly, kMainWindowPermissions},
};

}  // namespace

// One capability must list both the window and the permission; a window from one entry never
// combines with a permission from another. Names match exactly, and with no capabilities the
// answer is false.
bool AppContext::allows(std::string_view window, std::string_view permission) const {
  return std::ranges::any_of(capabilities, [&](const Capability& capability) {
    return std::ranges::find(capability.windows, window) != capability.windows.end() &&
           std::ranges::find(capability.permissions, permission) != capability.permissions.end();
  });
}

AppContext generate_app_context(std::span<const EmbeddedAsset> assets) {
  AppContext context{
      .identifier = kApplicationIdentifier,
      .product_name = "Wendle",
      .version = WENDLE_VERSION,
      .main_window =
          WindowConfig{
              .label = app::kMainWindowLabel,
              .title = "Wendle",
              .start_path = "index.html",
              .width = 1360,
              .height = 860,
              .min_width = 960,
              .min_height = 680,
              .decorations = false,
              .resizable = true,
          },
      .capabilities = kCapabilities,
      .assets = assets,
  };
  // Checked before the lookup below, so find_asset only ever runs on a table in path order. Equal
  // neighbouring paths still count as sorted.
  const bool sorted = std::ranges::is_sorted(assets, {}, &EmbeddedAsset::path);
  if (!sorted) throw std::logic_error("the embedded asset table is not sorted by path");
  if (!find_asset(assets, context.main_window.start_path)) {
    throw std::logic_error("the embedded assets lack the start page " +
                           std::string(context.main_window.start_path));
  }
  return context;
}

}  // namespace wendle::ui
