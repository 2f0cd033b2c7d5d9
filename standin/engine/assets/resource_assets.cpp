/*
 * Finds a font or image file by an id made of a fixed prefix and 64 hex digits, and returns its
 * bytes. The id is checked first, then the folder is read from the environment on each call, and
 * then the extensions of that kind are tried in turn.
 */
#include "standin/engine/assets/resource_assets.hpp"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "base/ascii_case.hpp"
#include "base/hex.hpp"
#include "platform/environment_variable.hpp"
#include "standin/engine/protocol/error_status.hpp"

namespace wendle::standin {
namespace {

// Unused places in extensions are empty and are skipped in the search, as images have only two.
struct FolderKind {
  std::string_view prefix;
  const char* variable;
  std::array<std::string_view, 4> extensions;
};

const FolderKind& kind_of(AssetFolder folder) {
  static const FolderKind fonts{
      "font-local-", "KELVOR_APP_FONT_DIR", {".ttf", ".otf", ".ttc", ".otc"}};
  static const FolderKind images{"image-local-", "KELVOR_APP_IMAGE_DIR", {".png", ".jpg", "", ""}};
  return folder == AssetFolder::fonts ? fonts : images;
}

// The 64 digits of a well-formed id in lower case; empty otherwise.
std::string digits_of(std::string_view id, std::string_view prefix) {
  // The exact length is checked before the digits are cut out. As only hex digits get through, the
  // file name built from them cannot hold a path separator.
  if (!id.starts_with(prefix) || id.size() != prefix.size() + 64) return {};
  std::string digits{id.substr(prefix.size())};
  if (!base::is_hex_text(digits)) return {};
  return base::ascii_lowercase(std::move(digits));
}

grpc::Status not_found() {
  return refusal(grpc::StatusCode::NOT_FOUND, "no such asset", "editor_asset_not_found", {},
                 "asset_id");
}

}  // namespace

std::expected<SharedContent, grpc::Status> library_asset(AssetFolder folder,
                                                         const std::string& asset_id) {
  const FolderKind& kind = kind_of(folder);
  const std::string digits = digits_of(asset_id, kind.prefix);
  if (digits.empty()) {
    return std::unexpected(refusal(grpc::StatusCode::INVALID_ARGUMENT, "not an asset id",
                                   "editor_asset_invalid", {}, "asset_id"));
  }
  auto directory = platform::environment_variable(kind.variable);
  // A folder that is unset or empty is answered like a missing file.
  if (!directory || directory->empty()) return std::unexpected(not_found());
  // The order of the list decides when several files share the digits: ".ttf" is taken before
  // ".otf".
  for (std::string_view extension : kind.extensions) {
    if (extension.empty()) continue;
    std::filesystem::path file =
        std::filesystem::path(*directory) / (digits + std::string(extension));
    // With an error code the check does not throw; a file that cannot be examined counts as
    // absent.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file, ignored)) continue;
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A read error ends the search, so a half-read file is never returned and no other extension
    // is tried.
    if (in.bad()) break;
    return stored_content(std::move(bytes));
  }
  return std::unexpected(not_found());
}

}  // namespace wendle::standin
