// The application context: the configuration the shell is built from (identifier, version, the
// window "main"), the capability table the command bridge checks, and the embedded assets. It is
// built once, on the context thread, before the shell.
#pragma once

#include <span>
#include <string_view>

#include "platform/app_data_dir.hpp"
#include "ui/embedded_asset.hpp"

namespace wendle::ui {

inline constexpr std::string_view kApplicationIdentifier = platform::kApplicationIdentifier;

// Permissions a capability can grant: calling the application's commands, and the dialog
// facility's open and save operations, which the front end calls directly.
inline constexpr std::string_view kAppCommandsPermission = "app:commands";
inline constexpr std::string_view kDialogOpenPermission = "dialog:open";
inline constexpr std::string_view kDialogSavePermission = "dialog:save";

struct WindowConfig {
  std::string_view label;
  std::string_view title;
  std::string_view start_path;  // the served page the web view opens
  int width;
  int height;
  int min_width;
  int min_height;
  bool decorations;  // off: the front end draws its own title bar
  bool resizable;
};

// What the windows with these labels may do through the bridge.
struct Capability {
  std::string_view identifier;
  std::span<const std::string_view> windows;
  std::span<const std::string_view> permissions;
};

struct AppContext {
  std::string_view identifier;
  std::string_view product_name;
  std::string_view version;
  WindowConfig main_window;
  std::span<const Capability> capabilities;
  std::span<const EmbeddedAsset> assets;

  // Whether some capability grants `permission` to the window labelled `window`.
  bool allows(std::string_view window, std::string_view permission) const;
};

// The context over an asset table. A table that is not sorted by path, or that lacks the main
// window's start page, is a broken build: this throws std::logic_error, which the context thread
// turns into the stop with status 101.
AppContext generate_app_context(std::span<const EmbeddedAsset> assets);

}  // namespace wendle::ui
