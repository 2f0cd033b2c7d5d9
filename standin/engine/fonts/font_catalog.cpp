/*
 * Fills a font list reply with the built-in entry first, then one entry for each distinct digest
 * found among the file names in the library folder. The scan yields digests alone. Each digest is
 * then turned into an asset id, through which the font's bytes are loaded and parsed for its
 * names. Nothing is cached, so each call scans the folder and parses its fonts again.
 */
#include "standin/engine/fonts/font_catalog.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "base/hex.hpp"
#include "platform/environment_variable.hpp"
#include "standin/engine/assets/resource_assets.hpp"
#include "standin/engine/fonts/builtin_font.hpp"
#include "standin/engine/fonts/sfnt_font.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;
namespace fs = std::filesystem;

constexpr std::size_t kDigits = 64;
constexpr std::array<std::string_view, 4> kExtensions{"ttf", "otf", "ttc", "otc"};

// The digest of a library file name "<64 lower-case hex>.<font extension>"; empty otherwise.
std::string library_digest(const std::string& name) {
  // The length test comes first because it makes reading name[kDigits] valid. The 4 is the period
  // and a three-letter extension, so a matching name has exactly 68 characters.
  if (name.size() != kDigits + 4 || name[kDigits] != '.') return {};
  const std::string_view digits = std::string_view(name).substr(0, kDigits);
  const bool hex = base::is_lower_hex_text(digits);
  const std::string_view extension = std::string_view(name).substr(kDigits + 1);
  if (!hex || std::ranges::find(kExtensions, extension) == kExtensions.end()) return {};
  return std::string(digits);
}

std::set<std::string> library_digests() {
  // The set sorts the digests and merges duplicates, so one digest stored as both .ttf and .otf
  // gives a single entry, and the order does not depend on how the folder is walked.
  std::set<std::string> digests;
  auto folder = platform::environment_variable("KELVOR_APP_FONT_DIR");
  if (!folder || folder->empty()) return digests;
  std::error_code error;
  // The error_code overloads keep a missing folder from throwing: the iterator then equals the end
  // and the set stays empty. An error partway ends the walk but keeps the digests gathered so far.
  for (fs::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error)) {
    // Kept apart from the loop's own error, so that an entry whose type cannot be read is skipped
    // without ending the walk.
    std::error_code ignored;
    if (!it->is_regular_file(ignored)) continue;
    std::string digest = library_digest(it->path().filename().string());
    if (!digest.empty()) digests.insert(std::move(digest));
  }
  return digests;
}

// The font ReadResource serves without a library file.
void add_builtin_font(v2::FontListReply& reply) {
  auto& font = *reply.add_fonts();
  font.set_asset_id(std::string(kBuiltinFontAssetId));
  font.set_family("Noto Sans CJK SC");
  font.set_source("native");
  font.set_display_name("Noto Sans CJK SC");
  font.mutable_aliases()->add_items("NotoSansCJKsc-Regular");
  font.set_cjk_preferred(true);
  font.set_category("hei");
  font.set_face_index(0);
  font.mutable_postscript_name()->set_case_2("NotoSansCJKsc-Regular");
  font.set_license_id("OFL-1.1");
  font.set_embedding_mode("builtin_reference");
  font.set_embedding_allowed(true);
  font.set_subsetting_allowed(true);
  font.set_write_subset_mode("subset");
}

// A library font under the names its 'name' table gives; one the engine cannot read is named by
// its digest.
void add_library_font(v2::FontListReply& reply, const std::string& digest) {
  const std::string asset_id = "font-local-" + digest;
  auto bytes = library_asset(AssetFolder::fonts, asset_id);
  auto program = bytes ? SfntFont::read(all_bytes(**bytes)) : nullptr;
  const std::string fallback = "Imported " + digest.substr(0, 8);
  auto& font = *reply.add_fonts();
  font.set_asset_id(asset_id);
  // Family and full name fall back separately, so a font that lacks just one of them still shows
  // the other.
  font.set_family(program && !program->family_name().empty() ? program->family_name() : fallback);
  font.set_source("local");
  font.set_display_name(program && !program->full_name().empty() ? program->full_name() : fallback);
  // Creates the aliases message even when no name follows, so the field is present in each entry.
  font.mutable_aliases();
  if (program) font.mutable_aliases()->add_items(program->postscript_name());
  font.set_cjk_preferred(false);
  font.set_category("other");
  font.set_face_index(0);
  if (program) {
    font.mutable_postscript_name()->set_case_2(program->postscript_name());
  } else {
    // Without a program there is no PostScript name, so case_1 is set rather than an empty string
    // in case_2.
    font.mutable_postscript_name()->mutable_case_1();
  }
  font.set_license_id("unknown");
  font.set_embedding_mode("installable");
  font.set_embedding_allowed(true);
  font.set_subsetting_allowed(true);
  font.set_write_subset_mode("subset");
}

}  // namespace

void list_catalog_fonts(v2::FontListReply& reply) {
  add_builtin_font(reply);
  for (const std::string& digest : library_digests()) add_library_font(reply, digest);
}

}  // namespace wendle::standin
