// The engine's document readers over a session's history: every text edit makes a revision the
// session keeps for undo and redo, and each revision read opens readers holding the document's
// whole structure. Readers of revisions no longer worked on, and the spare readers of the one
// worked on, are closed once idle, so the engine's memory comes back after a run of edits; an old
// revision asked for again is read anew, as it was.
//
// With WENDLE_READER_MEMORY_PDF naming a PDF, an opt-in measurement runs the same on that file
// (open, read 50 pages, 10 text edits, a pause, undo 5 with a page read after each, read again)
// and prints the engine's peak and resident memory and the time of page reads; without it that
// test is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "kelvor/sidecar/v2/editing.grpc.pb.h"
#include "kelvor/sidecar/v2/pages.grpc.pb.h"
#include "kelvor/sidecar/v2/reading.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "tests/standin/standin_test_client.hpp"
#include "tests/support/pdf_of_objects.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace pb = kelvor::sidecar::v2;
using Clock = std::chrono::steady_clock;

// A line of /proc/<pid>/status in kB ("VmRSS", "VmHWM"), 0 when it cannot be read.
std::size_t memory_of(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(field + ":")) continue;
    std::istringstream fields(line.substr(field.size() + 1));
    std::size_t kilobytes = 0;
    fields >> kilobytes;
    return kilobytes;
  }
  return 0;
}

// A document of `pages` pages, each with a few lines of text and a private array of numbers of
// its own (as a producer's /PieceInfo), so that a reader, which reads every page's dictionary when
// it opens, holds many objects.
std::string many_page_document(std::size_t pages) {
  std::string kids;
  for (std::size_t page = 0; page < pages; ++page) kids += std::to_string(4 + 2 * page) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
  for (std::size_t page = 0; page < pages; ++page) {
    std::string numbers;
    for (int number = 0; number < 200; ++number) numbers += std::to_string(page + number) + " ";
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R "
        ">> >> /Contents " +
        std::to_string(5 + 2 * page) + " 0 R /PieceInfo << /Wendle << /Private [" + numbers +
        "] >> >> >>");
    std::string content = "BT /F1 12 Tf 40 800 Td 16 TL\n";
    for (int line = 0; line < 4; ++line) {
      content += "(Page " + std::to_string(page) + " line " + std::to_string(line) + ") '\n";
    }
    content += "ET";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
  }
  return test::pdf_of_objects(objects);
}

class StandInReaderMemory : public test_support::StandInSessionTest {
 protected:
  pid_t pid() { return process_->child().pid(); }

  void open(const std::filesystem::path& path) {
    pb::OpenSessionRequest request;
    request.set_request_id("open-" + path.filename().string());
    request.set_authorized_pdf_path(path.string());
    auto status = call<pb::SessionService>("OpenSession", context(std::chrono::seconds(60)).get(),
                                           request, &session_);
    ASSERT_TRUE(status.ok()) << status.error_message();
  }

  // The models of pages [from, to) of `revision` (the current one when empty), read in one call.
  std::vector<pb::DtoEditorPagePayload> pages(std::uint32_t from, std::uint32_t to,
                                              const std::string& revision = {}) {
    pb::PagesRequest request;
    *request.mutable_snapshot() = test_support::snapshot_of(session_);
    if (!revision.empty()) request.mutable_snapshot()->set_artifact_revision_id(revision);
    for (std::uint32_t page = from; page < to; ++page) request.add_pages(page);
    pb::DtoEditorPagesResult result;
    auto status = call<pb::ReadingService>("GetPages", context(std::chrono::seconds(120)).get(),
                                           request, &result);
    EXPECT_TRUE(status.ok()) << status.error_message();
    std::vector<pb::DtoEditorPagePayload> out;
    for (const auto& item : result.pages().items()) out.push_back(item.page());
    return out;
  }

  // Pages 0 to 15 of the current revision, eight to a call, which opens as many readers as a
  // revision takes.
  void read_pages() {
    pages(0, 8);
    pages(8, 16);
  }

  // Reverses the first word of four ASCII letters or more in the first unit of `page` whose new
  // text previews, and commits it (`mark` names the calls); false when no unit of the page takes
  // an edit.
  bool edit(std::uint32_t page, const std::string& mark) {
    const auto model = pages(page, page + 1).front();
    for (const auto& unit : model.editable_text_units().items()) {
      const std::string& text = unit.text();
      const auto letter = [&](std::size_t at) {
        return std::isalpha(static_cast<unsigned char>(text[at])) != 0;
      };
      std::size_t from = 0;
      std::size_t to = 0;
      while (from < text.size()) {
        while (from < text.size() && !letter(from)) ++from;
        to = from;
        while (to < text.size() && letter(to)) ++to;
        if (to - from >= 4 &&
            !std::equal(text.begin() + from, text.begin() + to, text.rbegin() + (text.size() - to)))
          break;
        from = to;
      }
      if (from >= text.size()) continue;
      std::string edited = text;
      std::reverse(edited.begin() + from, edited.begin() + to);
      pb::TextPreviewRequest preview;
      preview.mutable_context()->set_request_id("preview-" + mark + "-" + unit.unit_id());
      *preview.mutable_context()->mutable_snapshot() = test_support::snapshot_of(session_);
      auto& update =
          *preview.mutable_command()->mutable_operations()->add_items()->mutable_case_14();
      update.set_operation("update");
      update.set_target_unit_id(unit.unit_id());
      update.set_text(edited);
      update.set_page(page);
      pb::DtoEditorTextPreviewResult previewed;
      auto previewing = call<pb::EditingService>(
          "Preview", context(std::chrono::seconds(120)).get(), preview, &previewed);
      // A unit the engine cannot rewrite (its font lacks a letter, the text runs too long) is
      // passed over for the next.
      if (!previewing.ok()) continue;
      pb::TextCommitRequest commit;
      commit.mutable_context()->set_request_id("commit-" + mark);
      *commit.mutable_context()->mutable_snapshot() = test_support::snapshot_of(session_);
      commit.mutable_command()->set_preview_id(previewed.preview_id());
      pb::DtoEditorTextCommitResult committed;
      auto status = call<pb::EditingService>("Commit", context(std::chrono::seconds(60)).get(),
                                             commit, &committed);
      EXPECT_TRUE(status.ok()) << status.error_message();
      refresh();
      return status.ok();
    }
    return false;
  }

  // The engine's resident memory once it has come down to `limit` kB, or as it stands after
  // `patience`.
  std::size_t resident_within(std::size_t limit, std::chrono::seconds patience) {
    const auto until = Clock::now() + patience;
    std::size_t resident = memory_of(pid(), "VmRSS");
    while (resident > limit && Clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      resident = memory_of(pid(), "VmRSS");
    }
    return resident;
  }

  // The engine's resident memory once it has come down to `limit` kB and then stayed within half a
  // megabyte for longer than a revision waits idle before its readers close (the revisions close
  // theirs one after another, each that long after it was last read), or as it stands after
  // `patience`.
  std::size_t resident_at_rest(std::size_t limit, std::chrono::seconds patience) {
    const auto until = Clock::now() + patience;
    std::size_t resident = resident_within(limit, patience);
    while (Clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3500));
      const std::size_t now = memory_of(pid(), "VmRSS");
      if (now + 512 >= resident) return std::min(now, resident);
      resident = now;
    }
    return resident;
  }
};

TEST_F(StandInReaderMemory, ReadersOfRevisionsNoLongerWorkedOnGoOnceIdleAndReadAgainAsTheyWere) {
  ASSERT_NO_FATAL_FAILURE(start_engine());
  const auto path = dir_.path() / "many-pages.pdf";
  std::ofstream(path, std::ios::binary) << many_page_document(300);
  ASSERT_NO_FATAL_FAILURE(open(path));
  read_pages();
  const std::string first_revision = session_.artifact_revision_id();
  const std::size_t opened = memory_of(pid(), "VmRSS");
  for (int step = 0; step < 8; ++step) {
    ASSERT_TRUE(edit(0, "edit-" + std::to_string(step)));
    read_pages();
  }
  const std::size_t edited = memory_of(pid(), "VmRSS");
  // Nine revisions' readers held, each revision's up to four of them; once idle, only the one of
  // the revision worked on stays, and the engine holds less than it did with the first revision's.
  const std::size_t rest = resident_within(opened, std::chrono::seconds(20));
  EXPECT_LT(rest, opened) << opened << " kB opened, " << edited << " kB after the edits, " << rest
                          << " kB at rest";
  // An old revision is read again with a reader of its own, and reads as it did.
  const auto again = pages(0, 21, first_revision);
  ASSERT_GT(again[0].editable_text_units().items_size(), 0);
  EXPECT_EQ(again[0].editable_text_units().items(0).text(), "Page 0 line 0");
  ASSERT_GT(again[20].editable_text_units().items_size(), 0);
  EXPECT_EQ(again[20].editable_text_units().items(0).text(), "Page 20 line 0");
  ASSERT_NO_FATAL_FAILURE(undo("undo-1"));
  const auto undone = pages(0, 1).front();
  ASSERT_GT(undone.editable_text_units().items_size(), 0);
  // Each edit reversed the first word of page 0 again: eight of them, less the one undone.
  EXPECT_EQ(undone.editable_text_units().items(0).text(), "egaP 0 line 0");
}

TEST_F(StandInReaderMemory, AnUndoOpensAReaderOfTheRevisionTheNextUndoReaches) {
  ASSERT_NO_FATAL_FAILURE(start_engine());
  const std::size_t started = memory_of(pid(), "VmRSS");
  const auto path = dir_.path() / "many-pages.pdf";
  std::ofstream(path, std::ios::binary) << many_page_document(300);
  ASSERT_NO_FATAL_FAILURE(open(path));
  read_pages();
  const std::size_t opened = memory_of(pid(), "VmRSS");
  for (int step = 0; step < 3; ++step) {
    ASSERT_TRUE(edit(0, "edit-" + std::to_string(step)));
    read_pages();
  }
  // At rest only the readers of the last revision and of the one before it (which the first undo
  // reaches) stay; those of the two revisions before have gone.
  const std::size_t rest = resident_at_rest(opened, std::chrono::seconds(20));
  ASSERT_LT(rest, opened);
  ASSERT_NO_FATAL_FAILURE(undo("undo-1"));
  // The undo makes the revision the next undo reaches ready: a reader of it opens with no page
  // asked for (a reader of this document takes at least an eighth of what the four the first
  // revision's reading opened took).
  const std::size_t reader = (opened - started) / 8;
  const auto until = Clock::now() + std::chrono::seconds(20);
  std::size_t resident = memory_of(pid(), "VmRSS");
  while (resident < rest + reader && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    resident = memory_of(pid(), "VmRSS");
  }
  EXPECT_GE(resident, rest + reader) << started << " kB started, " << opened << " kB opened, "
                                     << rest << " kB at rest, " << resident << " kB after the undo";
  ASSERT_NO_FATAL_FAILURE(undo("undo-2"));
  const auto undone = pages(0, 1).front();
  ASSERT_GT(undone.editable_text_units().items_size(), 0);
  EXPECT_EQ(undone.editable_text_units().items(0).text(), "egaP 0 line 0");
}

// Milliseconds `run` takes.
template <class Run>
double millis_of(Run run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

TEST_F(StandInReaderMemory, MeasuresTheEnginesMemoryOverEditsOfAListedDocument) {
  const char* listed = std::getenv("WENDLE_READER_MEMORY_PDF");
  if (listed == nullptr) GTEST_SKIP() << "WENDLE_READER_MEMORY_PDF names no document";
  ASSERT_NO_FATAL_FAILURE(start_engine());
  const auto path = dir_.path() / "measured.pdf";
  std::filesystem::copy_file(listed, path);
  ASSERT_NO_FATAL_FAILURE(open(path));
  const auto report = [&](const std::string& when) {
    std::cout << when << ": VmHWM " << memory_of(pid(), "VmHWM") / 1024 << " MB, VmRSS "
              << memory_of(pid(), "VmRSS") / 1024 << " MB\n";
  };
  for (std::uint32_t page = 0; page < 50; ++page) pages(page, page + 1);
  report("50 pages read");
  int made = 0;
  for (std::uint32_t page = 0; made < 10 && page < 60; ++page) {
    if (edit(page, "E" + std::to_string(made))) ++made;
  }
  std::cout << made << " edits made\n";
  report("after the edits");
  // A pause after the edits, as a user reading the result makes: the readers idle meanwhile go.
  std::this_thread::sleep_for(std::chrono::seconds(8));
  report("8 s after the edits");
  std::cout << "page 60 of the current revision: " << millis_of([&] { pages(60, 61); }) << " ms\n";
  // Each undo then a page of the revision it reaches, read at once, then read again after a
  // second, as a user looking at it would before the next undo.
  for (int step = 0; step < 5; ++step) {
    ASSERT_NO_FATAL_FAILURE(undo("undo-" + std::to_string(step)));
    const std::uint32_t page = 70 + 2 * step;
    std::cout << "undo " << step + 1 << ", page " << page << ": "
              << millis_of([&] { pages(page, page + 1); }) << " ms";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::cout << ", page " << page + 1
              << " a second later: " << millis_of([&] { pages(page + 1, page + 2); }) << " ms\n";
  }
  const std::string current = session_.artifact_revision_id();
  for (std::uint32_t page = 0; page < 50; ++page) pages(page, page + 1);
  report("50 pages read again");
  std::this_thread::sleep_for(std::chrono::seconds(8));
  report("8 s later");
  std::cout << "page 81 of the current revision after 8 s: " << millis_of([&] { pages(81, 82); })
            << " ms\n";
  // The revision of the first edit, not worked on since.
  const std::string old = current.substr(0, current.rfind('-') + 1) + "2";
  std::cout << "page 82 of " << old << ": " << millis_of([&] { pages(82, 83, old); }) << " ms\n";
  report("at the end");
}

}  // namespace
}  // namespace wendle::editor::sidecar
