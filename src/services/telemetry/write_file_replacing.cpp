/*
 * Prepares the target's folder and then writes the file, reporting a failure of either step under
 * the caller's error code. The folder comes first because the temporary file is created inside it.
 */
#include "services/telemetry/write_file_replacing.hpp"

#include "platform/private_folder.hpp"
#include "platform/write_private_file.hpp"

namespace wendle::services::telemetry {

base::Result<> write_file_replacing(const std::filesystem::path& target, std::string_view bytes,
                                    std::string_view error_code) {
  const auto folder = target.parent_path();
  // A bare name such as "events.json" has an empty parent path and is refused before anything is
  // created.
  if (folder.empty()) return base::fail(error_code, "no parent folder");
  if (auto made = platform::ensure_private_folder(folder); !made)
    return base::fail(error_code, std::move(made.error().code));
  if (auto written = platform::write_private_file(target, bytes); !written) {
    return base::fail(error_code, std::move(written.error().code));
  }
  return {};
}

}  // namespace wendle::services::telemetry
