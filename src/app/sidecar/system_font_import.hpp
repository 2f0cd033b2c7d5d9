// The one-time import of the system's Chinese fonts into the font library. Some seconds after
// start the sidecar executable runs once in its import mode, at lower priority, and leaves the
// marker file in the font library folder when it has built its cache; later starts see the marker
// and skip the import. The front end hears of the end through "editor-font-library-changed" and
// fetches the font list again.
#pragma once

#include <chrono>
#include <string_view>

namespace wendle::app {

class Application;

inline constexpr std::string_view kEditorFontLibraryChanged = "editor-font-library-changed";
inline constexpr std::string_view kSystemChineseFontsMarker = ".system-chinese-fonts-v1.json";
inline constexpr std::string_view kImportSystemChineseFontsArgument =
    "--import-system-chinese-fonts";

struct FontImportTiming {
  // How long after start the import begins: the program's own start-up comes first.
  std::chrono::milliseconds start_delay{5000};
  // How often the running import child is looked at.
  std::chrono::milliseconds poll_interval{250};
};

// Blocks a worker thread for the delay and then for as long as the import child runs. Ends
// quietly (no event) when the program ends first, when the font library folder or the sidecar
// executable cannot be found, when the marker is already there, or when the child cannot be
// started or watched; a child still running when the program ends is killed (waiting up to 1 s).
// A child that ends, with whatever status, leads to "editor-font-library-changed" with the payload
// null. Never on the main thread.
void import_system_cjk_fonts(Application& app, FontImportTiming timing = {});

// Runs import_system_cjk_fonts as a worker job and returns at once.
void start_system_font_import(Application& app, FontImportTiming timing = {});

}  // namespace wendle::app
