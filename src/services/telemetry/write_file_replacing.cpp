#include "services/telemetry/write_file_replacing.hpp"

#include <system_error>

#include "platform/write_private_file.hpp"

namespace wendle::services::telemetry {

base::Result<> write_file_replacing(const std::filesystem::path& target, std::string_view bytes,
                                    std::string_view error_code) {
  const auto folder = target.parent_path();
  if (folder.empty()) return base::fail(error_code, "no parent folder");
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return base::fail(error_code, error.message());
  if (auto written = platform::write_private_file(target, bytes); !written) {
    return base::fail(error_code, std::move(written.error().code));
  }
  return {};
}

}  // namespace wendle::services::telemetry
