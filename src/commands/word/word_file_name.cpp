/*
 * Settles names from two sources, the engine's suggestion and the document's own file name, which
 * must pass the same test of a usable stem. word_file_name tries the suggestion first, the
 * proposal for the dialog tries the document first. The functions that take a session look up its
 * document in the shared state, where an empty path means that none was found.
 */
#include "commands/word/word_file_name.hpp"

#include <filesystem>

#include "base/ascii_case.hpp"
#include "editor/sidecar/unicode_text.hpp"

namespace wendle::commands {
namespace {

constexpr std::string_view kExtension = ".docx";
// The stem of an export whose own name cannot be used, as for the temporary files of exports.
constexpr std::string_view kDefaultStem = "document";

// Cuts at both separators on every platform: "a/b\c.docx" gives "c.docx". A name that ends in a
// separator gives an empty view, which stands_as_stem refuses.
std::string_view last_component(std::string_view name) {
  const std::size_t cut = name.find_last_of("/\\");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

bool ends_in_extension(std::string_view name) {
  // The length is tested first, because for a shorter name such as "a.md" (4 against 5) the
  // subtraction would wrap around.
  return name.size() >= kExtension.size() &&
         base::equals_ignoring_ascii_case(name.substr(name.size() - kExtension.size()), kExtension);
}

std::string_view stem_of(std::string_view name) {
  return ends_in_extension(name) ? name.substr(0, name.size() - kExtension.size()) : name;
}

bool stands_as_stem(std::string_view stem) {
  return !stem.empty() && stem != "." && stem != ".." &&
         !editor::sidecar::holds_control_character(stem);
}

// The file the session's document was last saved to, else the one it was opened from.
std::string document_file_of(editor::sidecar::SidecarManagerState& state,
                             std::string_view session_id) {
  const std::string key{session_id};
  // The order is the preference: the save path wins over the source. A poisoned table is skipped
  // and the other one still tried.
  for (auto* table : {&state.session_save_paths, &state.session_sources}) {
    auto [paths, poisoned] = table->lock();
    if (poisoned) continue;
    if (auto found = paths->find(key); found != paths->end()) return found->second;
  }
  return {};
}

}  // namespace

std::string word_file_name(std::string_view suggested, std::string_view document_path) {
  const std::string_view name = last_component(suggested);
  // The stem is tested, not the whole name, so "..docx" is refused for its stem ".". "Report.DOCX"
  // stays as it is, and "report.v2" becomes "report.v2.docx".
  if (stands_as_stem(stem_of(name)))
    return ends_in_extension(name) ? std::string{name}
                                   : std::string{name} + std::string{kExtension};
  // Only the last extension goes: "/a/notes.v1.md" gives "notes.v1". An empty path gives an empty
  // stem and so the default.
  std::string stem = std::filesystem::path(document_path).stem().string();
  if (!stands_as_stem(stem)) stem = kDefaultStem;
  return stem + std::string{kExtension};
}

std::string proposed_word_name(std::string_view suggested, std::string_view document_path) {
  const std::string stem = std::filesystem::path(document_path).stem().string();
  if (!document_path.empty() && stands_as_stem(stem)) return stem + std::string{kExtension};
  // The document's stem has already failed here, so the result is the suggestion or, if that is
  // refused too, "document.docx".
  return word_file_name(suggested, document_path);
}

std::string proposed_word_name(editor::sidecar::SidecarManagerState& state,
                               std::string_view session_id, std::string_view suggested) {
  return proposed_word_name(suggested, document_file_of(state, session_id));
}

void settle_word_file_names(types::WordTask& task, editor::sidecar::SidecarManagerState& state,
                            std::string_view session_id) {
  if (task.files.empty()) return;
  // Looked up once, so that all files are settled against the same path. Names are not made
  // distinct: two refused suggestions end up with the same one.
  const std::string document = document_file_of(state, session_id);
  for (types::WordFile& file : task.files)
    file.suggested_name = word_file_name(file.suggested_name, document);
}

std::string word_export_folder(editor::sidecar::SidecarManagerState& state,
                               std::string_view session_id) {
  const std::filesystem::path document = document_file_of(state, session_id);
  // An empty path is not absolute, so a session without a document leaves here as well.
  if (!document.is_absolute() || !document.has_parent_path()) return {};
  return document.parent_path().string();
}

}  // namespace wendle::commands
