/*
 * Tests the queue of documents waiting to be opened, using an application on a fake shell port and
 * a temporary folder of tiny files. Paths enter one at a time through enqueue_document_open, or in
 * batches from launches, drops and the file dialog; a batch is announced by one event, so the
 * tests wait for that event before they read the inbox. An entry is known by its id and a delivery
 * count that rises when the same file is queued again, and acknowledge and release compare both.
 * Reading the inbox also takes the notice of the last refusal, so a second read no longer shows
 * it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "app/document_open/document_open_feeders.hpp"
#include "app/document_open/document_open_state.hpp"
#include "commands/document_open/document_open_commands.hpp"
#include "tests/app/fake_shell_port.hpp"
#include "tests/commands/command_test_support.hpp"
#include "tests/support/file_modes.hpp"

namespace wendle::app {
namespace {

namespace fs = std::filesystem;

class DocumentOpenQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string.
    std::string pattern = (fs::temp_directory_path() / "wendle-open-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // The temporary folder may itself be reached through a link. The tests compare answered paths
    // with ones built from dir, so dir has to be the resolved form.
    dir = fs::canonical(pattern);
  }
  void TearDown() override {
    app.reset();  // runs the queued jobs first
    std::error_code ignored;
    // The overload with an error code does not throw for a file system failure, so a folder that
    // cannot be removed does not fail the test.
    fs::remove_all(dir, ignored);
  }

  fs::path file(const std::string& name) {
    fs::path path = dir / name;
    std::ofstream(path) << "%PDF-1.7\n";
    return path;
  }

  DocumentOpenState& state() { return app->states().document_open; }

  // Queues like a feeder does and waits for the batch's event.
  void feed(std::vector<fs::path> paths) {
    // Counted before queueing, because the event may arrive before the wait begins, and events of
    // earlier batches must not satisfy it.
    const std::size_t before = port.events().size();
    enqueue_document_paths(*app, std::move(paths));
    ASSERT_TRUE(port.wait_for_events(before + 1));
  }

  // Takes the notice along with the entries, so a test that checks both keeps one result instead
  // of calling this twice. It dereferences without a check and is not for a broken queue.
  DocumentOpenInbox inbox() { return *list_document_open_inbox(state()); }

  // Queues directly, without a feeder, and folds the outcome into one text: "queued" or the error
  // code.
  std::string enqueue_error(const fs::path& path) {
    auto queued = enqueue_document_open(state(), path);
    return queued ? "queued" : queued.error().code;
  }

  fs::path dir;
  testing::FakeShellPort port;
  // Declared after port, which it is created with, so that it is built later and destroyed
  // earlier.
  std::unique_ptr<Application> app = std::move(*Application::create(port, {"wendle"}));
};

TEST_F(DocumentOpenQueue, ARelativeLaunchPathAndADropOfTheSameFileAreOneEntry) {
  file("report.pdf");
  // The system resolves sub/../report.pdf by walking through sub, so that folder has to exist.
  fs::create_directory(dir / "sub");
  feed(collect_launch_paths(
      std::vector<std::string>{"/usr/bin/wendle", "-x", "--flag", "sub/../report.pdf"}, dir));
  on_file_drop(*app, std::vector<fs::path>{dir / "report.pdf"});
  ASSERT_TRUE(port.wait_for_events(2));

  auto listed = inbox();
  ASSERT_EQ(listed.requests.size(), 1u);
  EXPECT_EQ(listed.requests[0].file_name, "report.pdf");
  // The launch made delivery 1 and the drop raised the same entry to 2.
  EXPECT_EQ(listed.requests[0].delivery, 2u);
  EXPECT_TRUE(listed.requests[0].pending);
  EXPECT_EQ(listed.notice, std::nullopt);
  EXPECT_EQ(port.events().size(), 2u);  // one per batch
  EXPECT_EQ(port.events()[0].name, "document-open-changed");
  EXPECT_TRUE(port.events()[0].payload.is_null());
}

// A symbolic link resolves to the original's path, but a hard link keeps a path of its own, so
// comparing resolved paths alone would give two entries. The three calls count as deliveries 1, 2
// and 3 of one entry.
TEST_F(DocumentOpenQueue, AHardLinkOrASymbolicLinkIsTheSameEntry) {
  auto original = file("a.pdf");
  fs::create_hard_link(original, dir / "hard.pdf");
  fs::create_symlink(original, dir / "soft.pdf");
  auto first = enqueue_document_open(state(), original);
  auto hard = enqueue_document_open(state(), dir / "hard.pdf");
  auto soft = enqueue_document_open(state(), dir / "soft.pdf");
  ASSERT_TRUE(first && hard && soft);
  EXPECT_EQ(hard->id, first->id);
  EXPECT_EQ(soft->id, first->id);
  EXPECT_EQ(soft->delivery, 3u);
  EXPECT_EQ(inbox().requests.size(), 1u);
}

TEST_F(DocumentOpenQueue, OnlyRegularFilesNamedPdfAreQueued) {
  file("upper.PDF");
  file("mixed.Pdf");
  file("x.pdf.txt");
  file("x.pd");
  file("target.txt");
  fs::create_directory(dir / "folder.pdf");
  fs::create_symlink(dir / "target.txt", dir / "link.pdf");
  // folder.pdf has the right name but is no regular file. missing/../upper.PDF fails although
  // upper.PDF exists, because the folder missing does not; shortening the path as text first would
  // wrongly find the file.
  const std::pair<const char*, const char*> cases[] = {
      {"upper.PDF", "queued"},
      {"mixed.Pdf", "queued"},
      {"x.pdf.txt", "open_invalid_file"},
      {"x.pd", "open_invalid_file"},
      {"folder.pdf", "open_invalid_file"},
      {"link.pdf", "open_invalid_file"},  // the name that counts is the target's
      {"missing.pdf", "open_file_not_found"},
      {"missing/../upper.PDF", "open_file_not_found"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(enqueue_error(dir / name), expected) << name;
}

// Queued from a thread on which the mode bits hold even for root, as CI runs the tests.
TEST_F(DocumentOpenQueue, AnUnreadableFileIsRefused) {
  auto locked = file("locked.pdf");
  fs::permissions(locked, fs::perms::none);
  bool enforced = false;
  std::string queued;
  // The dropped capabilities belong to this short-lived thread, so the test's own thread keeps its
  // rights. The assertion waits until after the join, since a fatal one inside the lambda would
  // leave just the lambda.
  std::thread([&] {
    enforced = test::enforce_mode_bits_on_this_thread();
    if (enforced) queued = enqueue_error(locked);
  }).join();
  ASSERT_TRUE(enforced) << "the capabilities that pass the mode bits cannot be dropped";
  EXPECT_EQ(queued, "open_permission_denied");
}

// With 64 entries the queue is full. A new file is refused, yet its batch still sends the event
// that feed waits for, and the refusal shows up as the notice. doc7.pdf needs no new place, so it
// goes to delivery 2, and that success does not clear the notice.
TEST_F(DocumentOpenQueue, TheSixtyFifthDocumentIsRefusedWhileRequeueingStillWorks) {
  for (int i = 0; i < 64; ++i)
    ASSERT_EQ(enqueue_error(file("doc" + std::to_string(i) + ".pdf")), "queued");
  feed({file("one-more.pdf")});
  auto again = enqueue_document_open(state(), dir / "doc7.pdf");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->delivery, 2u);
  auto listed = inbox();
  EXPECT_EQ(listed.requests.size(), 64u);
  EXPECT_EQ(listed.notice, "open_queue_full");
}

TEST_F(DocumentOpenQueue, TheNoticeKeepsTheLastFailureAndIsReportedOnce) {
  file("notes.txt");
  // Two failures, then a success: open_file_not_found is replaced by open_invalid_file, which the
  // good file after it leaves in place.
  feed({dir / "missing.pdf", dir / "notes.txt", file("good.pdf")});
  auto first = inbox();
  EXPECT_EQ(first.requests.size(), 1u);
  EXPECT_EQ(first.notice, "open_invalid_file");
  EXPECT_EQ(inbox().notice, std::nullopt);
}

TEST_F(DocumentOpenQueue, AcknowledgeMatchesIdAndDeliveryOnly) {
  auto queued = *enqueue_document_open(state(), file("a.pdf"));
  // The entry is at delivery 1, so neither delivery 2 nor an unknown id matches. Both calls
  // succeed and change nothing, and the entry stays pending until id and delivery agree.
  EXPECT_TRUE(acknowledge_document_open(state(), queued.id, 2).has_value());
  EXPECT_TRUE(acknowledge_document_open(state(), "unknown", 1).has_value());
  EXPECT_TRUE(inbox().requests[0].pending);
  EXPECT_TRUE(acknowledge_document_open(state(), queued.id, 1).has_value());
  EXPECT_FALSE(inbox().requests[0].pending);
  EXPECT_TRUE(port.events().empty());
}

TEST_F(DocumentOpenQueue, ReleaseRenewsAnEntryQueuedAgainAndRemovesItOtherwise) {
  auto path = file("a.pdf");
  auto queued = *enqueue_document_open(state(), path);
  ASSERT_EQ(enqueue_document_open(state(), path)->delivery, 2u);
  {
    // The guard lives to the end of this block. It has to be gone before the release below, which
    // takes the same lock.
    auto [entries, poisoned] = state().queue.lock();
    (*entries)[0].session = types::EditorSession{"s1", "d1", "r1", 1, 9};
  }

  // The entry stands at delivery 2, so a file queued again after the tab last looked would be lost
  // if the release removed it. It gets a new id, starts over as pending at delivery 1 and drops
  // the old session.
  ASSERT_TRUE(release_document_open(port, state(), queued.id, 1));  // the tab saw delivery 1 only
  auto renewed = inbox().requests.at(0);
  EXPECT_NE(renewed.id, queued.id);
  EXPECT_EQ(renewed.id.size(), 36u);
  EXPECT_EQ(renewed.delivery, 1u);
  EXPECT_TRUE(renewed.pending);
  EXPECT_FALSE(state().queue.lock().guard->at(0).session.has_value());

  ASSERT_TRUE(release_document_open(port, state(), queued.id, 5));  // an id no longer queued
  EXPECT_EQ(inbox().requests.size(), 1u);
  ASSERT_TRUE(release_document_open(port, state(), renewed.id, 1));
  EXPECT_TRUE(inbox().requests.empty());
  // Three releases gave three events, though the second matched no entry; the two direct enqueues
  // sent none.
  EXPECT_EQ(port.events().size(), 3u);
}

// Unlike a launch path with a wrong name, a dropped one leaves no notice, but the batch still
// sends its event.
TEST_F(DocumentOpenQueue, DroppedFilesThatAreNotPdfsAreIgnoredSilently) {
  on_file_drop(*app, std::vector<fs::path>{file("a.txt"), file("b.pdfx")});
  ASSERT_TRUE(port.wait_for_events(1));
  auto listed = inbox();
  EXPECT_TRUE(listed.requests.empty());
  EXPECT_EQ(listed.notice, std::nullopt);
}

TEST_F(DocumentOpenQueue, ASecondLaunchQueuesItsFilesAndBringsTheWindowForward) {
  file("a.pdf");
  on_second_instance(*app, std::vector<std::string>{"wendle", "--new-window", "a.pdf", ""},
                     dir.string());
  ASSERT_TRUE(port.wait_for_events(1));
  auto listed = inbox();
  ASSERT_EQ(listed.requests.size(), 1u);
  EXPECT_EQ(listed.notice, "open_invalid_file");  // the empty argument names the folder itself
  using enum WindowRequest;
  // The order counts in this comparison: the window is shown, then restored, then given the focus.
  const std::vector<std::pair<std::string, WindowRequest>> forward = {
      {"main", show}, {"main", unminimize}, {"main", set_focus}};
  EXPECT_EQ(port.window_requests(), forward);

  // A launch that names no file still sends an event, the second in total.
  on_second_instance(*app, std::vector<std::string>{"wendle"}, dir.string());
  EXPECT_TRUE(port.wait_for_events(2));
}

TEST_F(DocumentOpenQueue, LaunchArgumentsSkipTheProgramAndOptions) {
  const std::vector<std::string> arguments = {"wendle", "-", "--open", "a.pdf", "/abs/b.pdf", ""};
  // A lone dash counts as an option and is skipped. The absolute path replaces the base, and
  // joining the empty argument adds just a separator, giving "/base/".
  EXPECT_EQ(collect_launch_paths(arguments, "/base"),
            (std::vector<fs::path>{"/base/a.pdf", "/abs/b.pdf", "/base/"}));
  // Without a working directory relative paths stay relative.
  EXPECT_EQ(collect_launch_paths(arguments, ""),
            (std::vector<fs::path>{"a.pdf", "/abs/b.pdf", ""}));
}

TEST_F(DocumentOpenQueue, ABrokenLockMakesTheQueueUnavailable) {
  auto path = file("a.pdf");
  try {
    // The exception has to leave while the guard is held: unwinding through it marks the lock
    // broken, and the four calls below then answer the same code.
    auto held = state().queue.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(enqueue_error(path), "open_state_unavailable");
  EXPECT_EQ(list_document_open_inbox(state()).error().code, "open_state_unavailable");
  EXPECT_EQ(acknowledge_document_open(state(), "x", 1).error().code, "open_state_unavailable");
  EXPECT_EQ(release_document_open(port, state(), "x", 1).error().code, "open_state_unavailable");
  EXPECT_TRUE(port.events().empty());
}

TEST_F(DocumentOpenQueue, TheCommandsAnswerTheInboxAndNull) {
  auto queued = *enqueue_document_open(state(), file("a.pdf"));
  // A path that is not UTF-8 is not written at all: a lossy copy would name another file.
  auto unnamed = *enqueue_document_open(state(), file("b\xff.pdf"));
  set_document_open_notice(state(), "open_file_not_found");
  auto listed = testing::call_command(*app, "document_open_inbox", testing::json_payload("{}"));
  // The whole text is compared, so the order of the fields is checked too. The byte that is not
  // UTF-8 appears as U+FFFD in fileName, while path is null.
  EXPECT_EQ(testing::answer_text(listed.answer),
            R"({"requests":[{"id":")" + queued.id +
                R"(","fileName":"a.pdf","delivery":1,"pending":true,"path":")" +
                (dir / "a.pdf").string() + R"("},{"id":")" + unnamed.id +
                "\",\"fileName\":\"b\uFFFD.pdf\",\"delivery\":1,\"pending\":true,\"path\":null}],"
                R"("notice":"open_file_not_found"})");
  // Delivery 1 is the entry's current one, so the release removes it instead of renewing it, and
  // the entry without a path remains.
  const std::string target = R"({"id":")" + queued.id + R"(","delivery":1})";
  EXPECT_EQ(
      testing::answer_text(
          testing::call_command(*app, "document_open_ack", testing::json_payload(target)).answer),
      "null");
  EXPECT_EQ(testing::answer_text(
                testing::call_command(*app, "document_open_release", testing::json_payload(target))
                    .answer),
            "null");
  const auto left = inbox().requests;
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].id, unnamed.id);
}

TEST_F(DocumentOpenQueue, ThePickedFilesAreQueuedInTheDialogsOrderInOneBatch) {
  // The refused notes.txt sits between two good files, and b.pdf comes before a.pdf, so both a
  // batch that stops at a failure and one that sorts its files would show.
  port.dialog_answers = {FileDialogResult{FileDialogResult::Status::chosen,
                                          {file("b.pdf"), file("notes.txt"), file("a.pdf")}}};
  auto picked = testing::call_command(*app, "document_open_pick", testing::json_payload("{}"));
  EXPECT_EQ(testing::answer_text(picked.answer), "null");
  EXPECT_TRUE(picked.on_pool_thread);  // the dialog blocks a worker, never the main thread
  ASSERT_TRUE(port.wait_for_events(1));

  auto listed = inbox();
  ASSERT_EQ(listed.requests.size(), 2u);
  EXPECT_EQ(listed.requests[0].file_name, "b.pdf");
  EXPECT_EQ(listed.requests[1].file_name, "a.pdf");
  EXPECT_EQ(listed.notice, "open_invalid_file");
  // Ending the application runs the jobs still queued, so a second event would have arrived before
  // the count is checked.
  app.reset();
  EXPECT_EQ(port.events().size(), 1u);

  const auto requests = port.dialog_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].mode, FileDialogRequest::Mode::open_many);
  EXPECT_EQ(requests[0].filter_name, "PDF");
  EXPECT_EQ(requests[0].extensions, std::vector<std::string>{"pdf"});
  EXPECT_EQ(requests[0].preset_file_name, "");
}

TEST_F(DocumentOpenQueue, ACancelledOrLostPickQueuesNothingAndAnnouncesNothing) {
  // The answers are used in order: the first pick is cancelled, which is no error, and the second
  // fails.
  port.dialog_answers = {FileDialogResult{FileDialogResult::Status::cancelled, {}},
                         FileDialogResult{FileDialogResult::Status::failed, {}}};
  auto pick = [&] {
    return testing::answer_text(
        testing::call_command(*app, "document_open_pick", testing::json_payload("{}")).answer);
  };
  EXPECT_EQ(pick(), "null");
  EXPECT_EQ(pick(), "error:open_dialog_failed");
  // There is no event to wait for, so the remaining jobs are run to their end before the list is
  // checked to be empty.
  app.reset();
  EXPECT_TRUE(port.events().empty());
}

}  // namespace
}  // namespace wendle::app
