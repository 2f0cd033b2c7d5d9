// The environment of one launch in a window benchmark: fresh private folders under `home` (made
// here), named on top of the private display's environment, so that no launch finds what an
// earlier one left; and the settings that keep a program offline.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace wendle::bench {

using LaunchEnvironment = std::vector<std::pair<std::string, std::string>>;

inline LaunchEnvironment private_home_environment(const std::filesystem::path& home,
                                                  LaunchEnvironment environment) {
  namespace fs = std::filesystem;
  for (const char* name : {"config", "data", "cache", "runtime"})
    fs::create_directories(home / name);
  fs::permissions(home / "runtime", fs::perms::owner_all);
  environment.insert(environment.end(), {{"HOME", home.string()},
                                         {"XDG_CONFIG_HOME", (home / "config").string()},
                                         {"XDG_DATA_HOME", (home / "data").string()},
                                         {"XDG_CACHE_HOME", (home / "cache").string()},
                                         {"XDG_RUNTIME_DIR", (home / "runtime").string()},
                                         {"GSETTINGS_BACKEND", "memory"},
                                         {"NO_AT_BRIDGE", "1"}});
  return environment;
}

// No keyring and no maker API, so that nothing leaves the machine.
inline void add_offline(LaunchEnvironment& environment) {
  environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  environment.emplace_back("TARVO_API_BASE_URL", "http://127.0.0.1:9");
}

}  // namespace wendle::bench
