// An opt-in survey of text edits on many real PDFs, for measuring rather than for ./dev test: with
// WENDLE_EDIT_SURVEY naming a file that lists PDFs (one path a line), each document is opened in
// the stand-in engine and one word of page 1 is replaced by its own letters reversed (two CJK
// characters swapped), previewed, committed and saved; the saved file must pass qpdf --check,
// pdftotext must show the new word on page 1 and not the old one, and the other pages' text must
// be as it was (a file qpdf finds damaged before the edit may stay as damaged, no more), and no
// two words of page 1 may be drawn over each other (pdftotext -bbox) that were not before. The
// edit asks, as the front end does, for a text longer than its room to be narrowed to fit it;
// with WENDLE_EDIT_SURVEY_LONGER set the new word is the reversed one twice, so that it needs
// more room than the old (and the outcome "refused" with "text_overflow" is a text too long even
// narrowed). With
// WENDLE_EDIT_SURVEY_READ_ALL set, the model of every page is read and every page searched before
// the edit, so that the survey runs all the engine's reading paths over the file. Each document
// gets an engine of its own, whose peak memory is measured. One line a document goes to
// WENDLE_EDIT_SURVEY_OUT (standard output without it): the path, the engine's peak resident memory
// in kB, the outcome ("pass", "no_word", "refused", "failed") and what it was. Without the
// variable the test is skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "base/utf8.hpp"
#include "kelvor/sidecar/v2/editing.grpc.pb.h"
#include "kelvor/sidecar/v2/reading.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "tests/standin/real_pdfs.hpp"
#include "tests/standin/standin_test_client.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace pb = kelvor::sidecar::v2;
using standin_test::pdftotext_page;

std::size_t count_of(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
    ++count;
  return count;
}

// The problems qpdf --check reported in `log`.
std::size_t warnings_in(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::size_t count = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("WARNING") || line.find("error") != std::string::npos) ++count;
  }
  return count;
}

bool is_cjk(char32_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF); }
bool is_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string utf8_of(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) base::append_utf8(out, c);
  return out;
}

// The candidate words of a unit's text with their replacements: runs of at least four ASCII
// letters, reversed, and pairs of different CJK characters, swapped.
std::vector<std::pair<std::u32string, std::u32string>> words_of(const std::string& text) {
  std::vector<std::pair<std::u32string, std::u32string>> out;
  const auto characters = base::utf8_code_points(text);
  std::u32string run;
  auto flush = [&] {
    std::u32string reversed(run.rbegin(), run.rend());
    if (run.size() >= 4 && reversed != run) out.emplace_back(run, reversed);
    run.clear();
  };
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (is_letter(characters[i])) {
      run.push_back(characters[i]);
      continue;
    }
    flush();
    if (i + 1 < characters.size() && is_cjk(characters[i]) && is_cjk(characters[i + 1]) &&
        characters[i] != characters[i + 1]) {
      out.push_back({{characters[i], characters[i + 1]}, {characters[i + 1], characters[i]}});
    }
  }
  flush();
  return out;
}

// The peak resident memory of process `pid` in kB (VmHWM), 0 when it cannot be read.
std::size_t peak_memory_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("VmHWM:")) continue;
    std::istringstream fields(line.substr(6));
    std::size_t kilobytes = 0;
    fields >> kilobytes;
    return kilobytes;
  }
  return 0;
}

// The pairs of words of page 1 that pdftotext -bbox reads as drawn over each other on one line:
// their boxes beside each other for most of their height and overlapping along it by more than
// a fifth of the narrower one (a kerned or italic letter touching its neighbour aside).
std::size_t overlapping_words(const std::filesystem::path& pdf) {
  const auto out = pdf.parent_path() / (pdf.stem().string() + "-bbox.html");
  if (!standin_test::run_tool("/usr/bin/pdftotext",
                              {"-bbox", "-f", "1", "-l", "1", pdf.string(), out.string()},
                              pdf.parent_path() / "bbox.log")) {
    return 0;
  }
  std::ifstream in(out);
  struct Box {
    double x0, y0, x1, y1;
  };
  std::vector<Box> words;
  for (std::string line; std::getline(in, line);) {
    Box box{};
    if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                    &box.x0, &box.y0, &box.x1, &box.y1) == 4) {
      words.push_back(box);
    }
  }
  std::size_t count = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (std::size_t j = i + 1; j < words.size(); ++j) {
      const Box& a = words[i];
      const Box& b = words[j];
      const double beside = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
      if (beside < 0.5 * std::min(a.y1 - a.y0, b.y1 - b.y0)) continue;
      const double along = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
      if (along > 0.2 * std::min(a.x1 - a.x0, b.x1 - b.x0)) ++count;
    }
  }
  return count;
}

class EditSurvey : public test_support::StandInClientTest {
 protected:
  // Every page's model and a search over every page; empty when all answered.
  std::string read_all(const pb::SessionSummary& session) {
    for (std::uint32_t page = 0; page < session.page_count(); ++page) {
      pb::PageRequest request;
      *request.mutable_snapshot() = snapshot_of(session);
      request.set_page(page);
      pb::DtoEditorPageResult reply;
      auto status = call<pb::ReadingService>("GetPage", context(std::chrono::seconds(60)).get(),
                                             request, &reply);
      if (!status.ok()) return "GetPage " + std::to_string(page) + " " + status.error_message();
    }
    pb::SearchRequest search;
    *search.mutable_snapshot() = snapshot_of(session);
    for (std::uint32_t page = 0; page < session.page_count(); ++page) search.add_pages(page);
    search.set_query("the");
    pb::SearchReply found;
    auto status = call<pb::ReadingService>("Search", context(std::chrono::seconds(120)).get(),
                                           search, &found);
    if (!status.ok()) return "Search " + status.error_message();
    return {};
  }

  pb::SnapshotRef snapshot_of(const pb::SessionSummary& session) {
    return test_support::snapshot_of(session);
  }

  std::string survey(const std::filesystem::path& listed, std::size_t number) {
    // pdftotext's output goes beside the file it reads: the survey reads a copy of its own.
    const auto path = dir_.path() / ("original-" + std::to_string(number) + ".pdf");
    std::error_code copied;
    std::filesystem::copy_file(listed, path, std::filesystem::copy_options::overwrite_existing,
                               copied);
    if (copied) return "failed\tcannot copy " + listed.string();
    pb::OpenSessionRequest open;
    open.set_request_id("open-" + std::to_string(number));
    open.set_authorized_pdf_path(path.string());
    pb::SessionSummary session;
    auto status = call<pb::SessionService>("OpenSession", context(std::chrono::seconds(60)).get(),
                                           open, &session);
    if (!status.ok()) return "refused\topen " + status.error_message();
    if (std::getenv("WENDLE_EDIT_SURVEY_READ_ALL") != nullptr) {
      if (auto failed = read_all(session); !failed.empty()) return "failed\t" + failed;
    }
    pb::PageRequest page_request;
    *page_request.mutable_snapshot() = snapshot_of(session);
    page_request.set_page(0);
    pb::DtoEditorPageResult page;
    status = call<pb::ReadingService>("GetPage", context(std::chrono::seconds(60)).get(),
                                      page_request, &page);
    if (!status.ok()) return "failed\tGetPage " + status.error_message();
    const std::string before = pdftotext_page(path, 0);
    // A word pdftotext shows once on the page, whose replacement it does not show.
    const pb::DtoEditorEditableTextUnit* chosen = nullptr;
    std::string old_word;
    std::string new_word;
    for (const auto& unit : page.page().editable_text_units().items()) {
      for (const auto& [word, replacement] : words_of(unit.text())) {
        const std::string w = utf8_of(word);
        const std::string r = utf8_of(replacement);
        if (count_of(before, w) == 1 && count_of(before, r) == 0 && count_of(unit.text(), w) == 1) {
          chosen = &unit;
          old_word = w;
          new_word = r;
          break;
        }
      }
      if (chosen) break;
    }
    if (!chosen) return "no_word\t";
    if (std::getenv("WENDLE_EDIT_SURVEY_LONGER") != nullptr) new_word += new_word;
    std::string text = chosen->text();
    text.replace(text.find(old_word), old_word.size(), new_word);
    const std::string what = old_word + " -> " + new_word + " in " + chosen->font_name();

    pb::TextPreviewRequest preview;
    preview.mutable_context()->set_request_id("preview-" + std::to_string(number));
    *preview.mutable_context()->mutable_snapshot() = snapshot_of(session);
    auto& update = *preview.mutable_command()->mutable_operations()->add_items()->mutable_case_14();
    update.set_operation("update");
    update.set_target_unit_id(chosen->unit_id());
    update.set_text(text);
    update.set_page(0);
    update.set_overflow("shrink_to_fit");
    pb::DtoEditorTextPreviewResult previewed;
    status = call<pb::EditingService>("Preview", context(std::chrono::seconds(120)).get(), preview,
                                      &previewed);
    if (!status.ok()) {
      auto detail = test_support::detail_of(status);
      return "refused\t" + what + ": " + (detail ? detail->domain_reason() + " " : "") +
             status.error_message();
    }
    pb::TextCommitRequest commit;
    commit.mutable_context()->set_request_id("commit-" + std::to_string(number));
    *commit.mutable_context()->mutable_snapshot() = snapshot_of(session);
    commit.mutable_command()->set_preview_id(previewed.preview_id());
    pb::DtoEditorTextCommitResult committed;
    status = call<pb::EditingService>("Commit", context().get(), commit, &committed);
    if (!status.ok()) return "failed\t" + what + ": commit " + status.error_message();
    session.set_artifact_revision_id(committed.artifact_revision_id());
    const auto saved = dir_.path() / ("saved-" + std::to_string(number) + ".pdf");
    std::ofstream(saved, std::ios::binary) << read_artifact(session);
    if (!standin_test::qpdf_checks(saved)) {
      // A file qpdf already finds damaged may keep its damage: the saved one must not be worse.
      const std::size_t found = warnings_in(dir_.path() / "check.log");
      if (standin_test::qpdf_checks(path) || found > warnings_in(dir_.path() / "check.log"))
        return "failed\t" + what + ": qpdf --check";
    }
    if (overlapping_words(saved) > overlapping_words(path))
      return "failed\t" + what + ": words drawn over each other";
    const std::string after = pdftotext_page(saved, 0);
    if (count_of(after, new_word) == 0) return "failed\t" + what + ": new word not shown";
    if (count_of(after, old_word) != 0) return "failed\t" + what + ": old word still shown";
    for (std::uint32_t other = 1; other < std::min<std::uint32_t>(session.page_count(), 4);
         ++other) {
      if (pdftotext_page(saved, other) != pdftotext_page(path, other))
        return "failed\t" + what + ": page " + std::to_string(other + 1) + " changed";
    }
    return "pass\t" + what +
           (previewed.adaptations().items_size() > 0 ? " (narrowed)" : std::string());
  }
};

TEST_F(EditSurvey, ReplacesAWordOnPageOneOfEveryListedDocument) {
  const char* list = std::getenv("WENDLE_EDIT_SURVEY");
  if (list == nullptr) GTEST_SKIP() << "WENDLE_EDIT_SURVEY names no list of PDFs";
  const char* out_path = std::getenv("WENDLE_EDIT_SURVEY_OUT");
  std::ofstream out_file;
  if (out_path != nullptr) out_file.open(out_path);
  std::ostream& out = out_path != nullptr ? out_file : std::cout;
  std::ifstream in(list);
  std::size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    start_engine();
    const std::string outcome = survey(line, ++number);
    out << line << '\t' << peak_memory_of(process_->child().pid()) << '\t' << outcome << std::endl;
    stop_engine();
  }
}

}  // namespace
}  // namespace wendle::editor::sidecar
