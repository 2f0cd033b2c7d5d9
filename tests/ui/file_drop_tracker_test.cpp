/*
 * Pins down when a drag's files are handed over: once both its data and its drop have arrived, in
 * either order, and then not again. The tracker tests play event sequences under a numeric drag id
 * and expect the call that completes the pair to return the paths. The last test covers turning a
 * URI list into local paths.
 */
#include "ui/file_drop_tracker.hpp"

#include <glib.h>
#include <gtest/gtest.h>

namespace wendle::ui {
namespace {

using Paths = FileDropTracker::Paths;

const Paths kFiles{"/home/u/a.pdf", "/home/u/b.txt"};

TEST(FileDropTracker, DataWithoutADropDeliversNothing) {
  FileDropTracker tracker;
  tracker.moved(1);
  EXPECT_EQ(tracker.data_received(1, kFiles), std::nullopt)
      << "WebKit asks for the data while the pointer moves";
  tracker.moved(1);
  tracker.moved(2);  // another drag begins; the first never dropped
  // Drag 1's files were never delivered, so returning them here would give drag 2 the wrong files.
  EXPECT_EQ(tracker.dropped(2), std::nullopt) << "the new drag's data has not arrived";
}

TEST(FileDropTracker, ADropDeliversItsFilesOnceWhicheverArrivesFirst) {
  FileDropTracker data_first;
  data_first.moved(1);
  EXPECT_EQ(data_first.data_received(1, kFiles), std::nullopt);
  EXPECT_EQ(data_first.dropped(1), kFiles);
  EXPECT_EQ(data_first.data_received(1, kFiles), std::nullopt)
      << "data asked for again after the drop";
  EXPECT_EQ(data_first.dropped(1), std::nullopt);

  FileDropTracker drop_first;
  EXPECT_EQ(drop_first.dropped(5), std::nullopt);
  EXPECT_EQ(drop_first.data_received(5, kFiles), kFiles);
  EXPECT_EQ(drop_first.data_received(5, kFiles), std::nullopt);
}

TEST(FileDropTracker, ADeliveredDragDoesNotLeakIntoTheNext) {
  FileDropTracker tracker;
  tracker.data_received(7, kFiles);
  ASSERT_EQ(tracker.dropped(7), kFiles);
  // The next drag may get the same context address back.
  tracker.moved(7);
  // State left from the first delivery would return kFiles here; instead this drop waits and the
  // data below completes it.
  EXPECT_EQ(tracker.dropped(7), std::nullopt);
  EXPECT_EQ(tracker.data_received(7, Paths{"/c.pdf"}), Paths{"/c.pdf"});
}

TEST(FileDropTracker, OnlyLocalFilesAreTakenFromTheUriList) {
  // Built at run time because a file URI naming this machine counts as local, unlike
  // elsewhere.example.
  const std::string own_host = std::string("file://") + g_get_host_name() + "/srv/own.pdf";
  const std::vector<std::string> uris = {"file:///tmp/a%20b.pdf",
                                         "https://example.com/x.pdf",
                                         "file://localhost/c.pdf",
                                         "file://elsewhere.example/d.pdf",
                                         own_host,
                                         "not a uri"};
  EXPECT_EQ(local_paths_from_uris(uris), (Paths{"/tmp/a b.pdf", "/c.pdf", "/srv/own.pdf"}));
}

}  // namespace
}  // namespace wendle::ui
