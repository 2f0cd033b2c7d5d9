// The font library on real files in temporary folders: what an import accepts and publishes, the
// content-addressed names, deletion now or once no session references a font, the limits of a
// reference update, concurrent imports of one font, and imports from the system's font folders.
#include "editor/sidecar/font_library.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <stdexcept>
#include <thread>

#include "base/sha256.hpp"
#include "platform/system_font_list.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::editor::sidecar::font_library_test {
namespace {

namespace fs = std::filesystem;

// Not a real font, yet imports of these bytes succeed under .ttf and .otf names. What these tests
// pin down is the path, the kind of file, the extension and the size, not the font tables.
constexpr std::string_view kFontBytes = "OTTO not really a font, but bytes to digest";

void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before a test imports it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so comparing the result with non-empty
// bytes also catches a missing file.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A file of `size` bytes that takes no room on disk.
void write_sparse_file(const fs::path& path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // A failed ASSERT returns from this helper only, not from the test that called it.
  ASSERT_GE(fd, 0);
  // Growing the file this way leaves a hole that reads as zero bytes. The digest expected for the
  // 64 MiB file relies on that.
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

// Folder iteration has no fixed order, so the names are sorted to compare with a sorted list. The
// names include whatever else lies in the folder, so an exact match also rules out leftover
// temporary files. A missing folder throws.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

// Callers pass only the hex digest and add the "font-local-" prefix in lower case themselves.
std::string upper_case(std::string text) {
  std::ranges::transform(text, text.begin(), [](char c) { return std::toupper(c); });
  return text;
}

// GoogleTest builds a new fixture for each test, so neither library files nor references pass from
// one test to the next.
class FontLibrary : public testing::Test {
 protected:
  fs::path library() const { return dir_.path() / "library"; }
  // Gives the import and delete calls a way to ask for the folder when they need it, which lets a
  // test substitute one that fails. The path is captured by value, and the folder is created on
  // demand, so names_in can read it after a successful call.
  FontLibraryDir library_dir() const {
    return [folder = library()]() -> base::Result<fs::path> {
      fs::create_directories(folder);
      return folder;
    };
  }
  // Success becomes the empty string, so one comparison checks both that a call succeeded and, if
  // not, which code it gave.
  std::string error_of(const base::Result<>& result) const {
    return result ? "" : result.error().code;
  }
  // The library's own name for bytes given as `extension`, and the asset id of those bytes.
  static std::string published_name(std::string_view bytes, std::string_view extension) {
    return base::sha256_hex(bytes) + "." + std::string(extension);
  }
  // The prefix has 11 characters and a SHA-256 digest 64 hex digits, so an id is 75 characters
  // long. The substr calls in the reference test count on these lengths.
  static std::string asset_id_of(std::string_view bytes) {
    return "font-local-" + base::sha256_hex(bytes);
  }

  test::TempDir dir_;
  // Holds the references and deferred deletions behind a lock. Reference updates and deletions
  // receive it; the import calls do not.
  SidecarManagerState state_;
};

TEST_F(FontLibrary, ImportChecksTheFileAndPublishesItUnderItsDigest) {
  const fs::path picks = dir_.path() / "picks";
  fs::create_directories(picks);
  // Leads from the current folder to a file that will exist, so the refusal of that row is due to
  // the path being relative and not to a missing file.
  const std::string cwd_relative = fs::relative(picks / "relative.ttf", fs::current_path());
  struct Row {
    const char* name;
    // Runs just before the row's import, so a row's files are made only when its turn comes.
    std::function<fs::path()> make;
    std::string_view code;  // empty: imported
  };
  const Row rows[] = {
      {"0 bytes",
       [&] {
         write_sparse_file(picks / "empty.ttf", 0);
         return picks / "empty.ttf";
       },
       kEditorFontFileSizeInvalid},
      {"exactly 64 MiB",
       [&] {
         // The limit is inclusive: this size passes and the next row, one byte larger, fails.
         write_sparse_file(picks / "max.ttf", kFontFileMaxBytes);
         return picks / "max.ttf";
       },
       ""},
      {"64 MiB and 1 byte",
       [&] {
         write_sparse_file(picks / "over.ttf", kFontFileMaxBytes + 1);
         return picks / "over.ttf";
       },
       kEditorFontFileSizeInvalid},
      {"a link to a font",
       [&] {
         write_file(picks / "target.ttf", kFontBytes);
         // The target alone would be acceptable, so it is the link itself that is refused.
         fs::create_symlink(picks / "target.ttf", picks / "link.ttf");
         return picks / "link.ttf";
       },
       kEditorFontFileInvalid},
      {"a link to nothing",
       [&] {
         // The target is never made. A link to nothing counts as unavailable, while a link to a
         // real file counts as invalid.
         fs::create_symlink(picks / "gone.ttf", picks / "dangling.ttf");
         return picks / "dangling.ttf";
       },
       kEditorFontFileUnavailable},
      {"a folder x.ttf",
       [&] {
         fs::create_directories(picks / "x.ttf");
         return picks / "x.ttf";
       },
       kEditorFontFileInvalid},
      {"a FIFO, which must not hang the check",
       [&] {
         ::mkfifo((picks / "pipe.otf").c_str(), 0600);
         // Nothing opens the writing end, so an ordinary blocking open for reading would wait
         // forever here.
         return picks / "pipe.otf";
       },
       kEditorFontFileInvalid},
      {"font.woff",
       [&] {
         write_file(picks / "font.woff", kFontBytes);
         return picks / "font.woff";
       },
       kEditorFontFileInvalid},
      {"font.tt",
       [&] {
         write_file(picks / "font.tt", kFontBytes);
         return picks / "font.tt";
       },
       kEditorFontFileInvalid},
      {"a relative path to a file",
       [&] {
         // Written at the absolute path and imported through the relative one.
         write_file(picks / "relative.ttf", kFontBytes);
         return fs::path(cwd_relative);
       },
       kEditorFontFileInvalid},
      {"a relative path to nothing", [] { return fs::path("no-such-font.ttf"); },
       kEditorFontFileUnavailable},
      {"upper-case extension",
       [&] {
         // Of the rows that write kFontBytes this is the only one accepted, so the published file
         // with that digest must come from here.
         write_file(picks / "A.TTF", kFontBytes);
         return picks / "A.TTF";
       },
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path path = row.make();
    EXPECT_EQ(error_of(import_font_from_path(path, library_dir())), row.code);
  }
  // Only the two accepted files were published, with the extension in lower case.
  std::vector<std::string> published{published_name(std::string(kFontFileMaxBytes, '\0'), "ttf"),
                                     published_name(kFontBytes, "ttf")};
  // Which digest sorts first is not obvious from the code, so the expected names are sorted the
  // same way as names_in sorts the real ones.
  std::ranges::sort(published);
  EXPECT_EQ(names_in(library()), published);
  EXPECT_EQ(read_file(library() / published_name(kFontBytes, "ttf")), kFontBytes);
}

TEST_F(FontLibrary, OneFontIsOneFilePerExtensionAndDeletingItsIdRemovesThemAll) {
  write_file(dir_.path() / "a.ttf", kFontBytes);
  write_file(dir_.path() / "b.otf", kFontBytes);
  ASSERT_EQ(error_of(import_font_from_path(dir_.path() / "a.ttf", library_dir())), "");
  // Importing the same file again succeeds and adds nothing, because the digest leads to the name
  // that is already there.
  ASSERT_EQ(error_of(import_font_from_path(dir_.path() / "a.ttf", library_dir())), "");
  EXPECT_EQ(names_in(library()), std::vector<std::string>{published_name(kFontBytes, "ttf")});
  // This call takes the folder itself and does not create it; the imports above already did. The
  // same bytes under another extension get a second file.
  ASSERT_EQ(error_of(import_font_file(dir_.path() / "b.otf", library())), "");
  EXPECT_EQ(names_in(library()), (std::vector<std::string>{published_name(kFontBytes, "otf"),
                                                           published_name(kFontBytes, "ttf")}));

  // Digits of either case name the one lower-case file.
  const std::string shouted = "font-local-" + upper_case(base::sha256_hex(kFontBytes));
  // One id stands for the digest without an extension, so a single call removes both the .otf and
  // the .ttf file.
  EXPECT_EQ(delete_font_asset(state_, shouted, library_dir()), FontDeletion::deleted);
  EXPECT_TRUE(names_in(library()).empty());
  EXPECT_EQ(delete_font_asset(state_, shouted, library_dir()).error().code,
            kEditorFontAssetNotFound);
}

// A library that cannot take the file, and a name held by something that is no font file: neither
// is replaced, and no temporary file stays behind.
TEST_F(FontLibrary, ANameHeldByNoFontFileIsLeftAndAMissingFolderTakesNothing) {
  write_file(dir_.path() / "a.ttf", kFontBytes);
  // The folder "missing" is never created, so the source file is fine and only the writing can
  // fail.
  const auto unwritten = import_font_file(dir_.path() / "a.ttf", dir_.path() / "missing");
  ASSERT_FALSE(unwritten);
  EXPECT_EQ(unwritten.error().code, kEditorFontImportWriteFailed);

  // A folder takes the exact name the import would publish, so publishing has to fail without
  // replacing it.
  fs::create_directories(library() / published_name(kFontBytes, "ttf"));
  const auto taken = import_font_file(dir_.path() / "a.ttf", library());
  ASSERT_FALSE(taken);
  // The code ends with the system's own message for the error, here the one for EEXIST.
  EXPECT_EQ(taken.error().code, std::string(kEditorFontImportPublishFailed) + "File exists");
  EXPECT_TRUE(fs::is_directory(library() / published_name(kFontBytes, "ttf")));
  EXPECT_EQ(names_in(library()), std::vector<std::string>{published_name(kFontBytes, "ttf")});
}

TEST_F(FontLibrary, DeletionWaitsForTheLastSessionThatReferencesTheFont) {
  write_file(dir_.path() / "a.ttf", kFontBytes);
  ASSERT_EQ(error_of(import_font_from_path(dir_.path() / "a.ttf", library_dir())), "");
  const std::string id = asset_id_of(kFontBytes);
  const std::string shouted = "font-local-" + upper_case(base::sha256_hex(kFontBytes));
  // The reference is given with upper-case digits and the deletion below with lower-case ones;
  // both must mean the same font or the deletion would not wait.
  ASSERT_TRUE(set_font_references(state_, "session-1", {shouted}, library_dir()));
  // The id is listed twice but counts once: a single empty update releases it below.
  ASSERT_TRUE(set_font_references(state_, "session-2", {id, id}, library_dir()));

  EXPECT_EQ(delete_font_asset(state_, id, library_dir()), FontDeletion::deferred);
  EXPECT_EQ(names_in(library()), std::vector<std::string>{published_name(kFontBytes, "ttf")});
  // A deferred font imported again stays deferred: its file is simply there already.
  ASSERT_EQ(error_of(import_font_from_path(dir_.path() / "a.ttf", library_dir())), "");

  // An update replaces the session's whole list, so an empty list releases everything the session
  // held. The result names the fonts whose deferred deletion was carried out by this update.
  auto first_release = set_font_references(state_, "session-1", {}, library_dir());
  ASSERT_TRUE(first_release);
  EXPECT_TRUE(first_release->empty()) << "session-2 still uses the font";
  EXPECT_FALSE(names_in(library()).empty());

  auto last_release = set_font_references(state_, "session-2", {}, library_dir());
  ASSERT_TRUE(last_release);
  // The id comes back once and in lower case, although it was referenced in two spellings.
  EXPECT_EQ(*last_release, std::vector<std::string>{id});
  EXPECT_TRUE(names_in(library()).empty());
  // Sessions without references must leave no empty entry behind, and a finished deletion must
  // leave the pending set. The lock is held to the end of the test, so no library call may follow.
  auto lifecycle = state_.font_lifecycle.lock();
  EXPECT_TRUE(lifecycle.guard->font_references.empty());
  EXPECT_TRUE(lifecycle.guard->deferred_font_deletions.empty());
}

TEST_F(FontLibrary, AReferenceUpdateIsRefusedWholeWhenAnyPartIsWrong) {
  const std::string id = asset_id_of(kFontBytes);
  // No font is imported in this test: a reference to a font that is not in the library is
  // accepted. This one is what the refused updates below must leave untouched.
  ASSERT_TRUE(set_font_references(state_, "kept", {id}, library_dir()));
  struct Row {
    const char* name;
    std::string session;
    std::vector<std::string> ids;
    std::string_view code;
  };
  // The limit counts ids as given, before duplicates are merged, so 257 copies of one id are too
  // many. With 75 characters to an id, substr(0, 74) drops the last digit, and adding "g" restores
  // the length with a character that is not hex. In the "one digit short" row a valid id comes
  // first, and the update is still refused.
  const Row rows[] = {
      {"256 ids", "s", std::vector<std::string>(256, id), ""},
      {"257 ids, all one", "kept", std::vector<std::string>(257, id), kEditorFontReferencesTooMany},
      {"129-character session", std::string(129, 's'), {id}, kEditorFontReferenceSessionInvalid},
      {"empty session", "", {}, kEditorFontReferenceSessionInvalid},
      {"session with a slash", "a/b", {id}, kEditorFontReferenceSessionInvalid},
      {"id one digit short", "kept", {id, id.substr(0, 74)}, kEditorFontAssetInvalid},
      {"id with a non-hex digit", "kept", {id.substr(0, 74) + "g"}, kEditorFontAssetInvalid},
      {"id of another kind",
       "kept",
       {"image-local-" + id.substr(11) + "ab"},
       kEditorFontAssetInvalid},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto result = set_font_references(state_, row.session, row.ids, library_dir());
    EXPECT_EQ(result ? "" : result.error().code, row.code);
  }
  auto lifecycle = state_.font_lifecycle.lock();
  // The session "kept" was named by several refused rows and still holds exactly what it had
  // before them.
  EXPECT_EQ(lifecycle.guard->font_references.at("kept"), std::set<std::string>{id});
  // The 256 copies from the first row were merged into one entry.
  EXPECT_EQ(lifecycle.guard->font_references.at("s"), std::set<std::string>{id});
}

TEST_F(FontLibrary, CodesComeInOrderAndAPoisonedLifecycleRefusesEverything) {
  // A library folder that cannot be provided. Whichever code a call returns shows whether it got
  // as far as asking for the folder.
  const FontLibraryDir unavailable = [] {
    return base::Result<fs::path>(base::fail("editor_font_library_unavailable"));
  };
  // The file is checked before the folder is needed, the folder before the lock.
  EXPECT_EQ(error_of(import_font_from_path(dir_.path() / "none.ttf", unavailable)),
            kEditorFontFileUnavailable);
  write_file(dir_.path() / "a.ttf", kFontBytes);
  EXPECT_EQ(error_of(import_font_from_path(dir_.path() / "a.ttf", unavailable)),
            "editor_font_library_unavailable");
  // A malformed id is refused before the folder is asked for; the well-formed id in the next check
  // gets the folder's error instead.
  EXPECT_EQ(delete_font_asset(state_, "font-local-x", unavailable).error().code,
            kEditorFontAssetInvalid);
  EXPECT_EQ(delete_font_asset(state_, asset_id_of(kFontBytes), unavailable).error().code,
            "editor_font_library_unavailable");

  try {
    auto held = state_.font_lifecycle.lock();
    // Unwinding destroys the held guard while the exception is in flight, and that marks the state
    // as poisoned for later calls.
    throw std::runtime_error("a fault while the lock is held");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(delete_font_asset(state_, asset_id_of(kFontBytes), library_dir()).error().code,
            kEditorFontLifecyclePoisoned);
  // Even an empty update, which would change nothing here, is refused.
  EXPECT_EQ(set_font_references(state_, "s", {}, library_dir()).error().code,
            kEditorFontLifecyclePoisoned);
}

// Two imports of one font race to publish it: both succeed, and the published name never shows
// fewer bytes than the font has.
TEST_F(FontLibrary, ConcurrentImportsOfOneFontBothSucceedAndNoPartialFileIsEverVisible) {
  // 8 MiB makes the writing take long enough for the watcher to have a chance of seeing an
  // unfinished file.
  std::string bytes(8 << 20, '\0');
  // A pattern that repeats every 251 bytes: the values for i = 0, 1 and 2 are 0, 138 and 25. A
  // stretch left as zeros would therefore show in the comparison of contents.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
  write_file(dir_.path() / "one.ttf", bytes);
  write_file(dir_.path() / "two.ttf", bytes);
  const fs::path published = library() / published_name(bytes, "ttf");
  // import_font_file does not create its folder, so it must exist before the threads start.
  fs::create_directories(library());

  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    std::atomic<bool> done{false};
    std::atomic<int> partial_sightings{0};
    std::thread watcher([&] {
      while (!done.load()) {
        std::error_code error;
        // The overload with an error code is used because the file is often not there yet, which
        // is no fault. Only a size that was read and differs counts as a partial sighting.
        const auto size = fs::file_size(published, error);
        if (!error && size != bytes.size()) ++partial_sightings;
      }
    });
    // Each thread writes its own result, and both are read only after the join.
    base::Result<> first, second;
    std::thread other([&] { second = import_font_file(dir_.path() / "two.ttf", library()); });
    first = import_font_file(dir_.path() / "one.ttf", library());
    other.join();
    // Set after both imports have ended, so the watcher looks throughout the race; it is joined
    // before its count is read.
    done = true;
    watcher.join();

    EXPECT_EQ(error_of(first), "");
    EXPECT_EQ(error_of(second), "");
    EXPECT_EQ(partial_sightings.load(), 0);
    // The import that lost the race must have removed its temporary file too.
    EXPECT_EQ(names_in(library()), std::vector<std::string>{published.filename().string()});
    EXPECT_EQ(read_file(published), bytes);
    // The next round has to publish again, not find the file already there.
    fs::remove(published);
  }
}

// A delete racing an import of the same font: in either order the library ends whole, with the
// font's complete file or without it, nothing half-made, no deletion left pending, and the next
// delete finds exactly what is there. While a session uses the font, the delete waits for the
// session whatever the import did.
TEST_F(FontLibrary, ADeleteRacingAnImportOfTheSameFontLeavesTheLibraryWhole) {
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
  write_file(dir_.path() / "one.ttf", bytes);
  const fs::path published = library() / published_name(bytes, "ttf");
  const std::string id = asset_id_of(bytes);

  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // True in rounds 3, 7, 11 and so on up to 39. These are all odd, so a referenced font is
    // always in the library before the race begins.
    const bool referenced = round % 4 == 3;
    // Every other round the font is in the library already when the two start.
    if (round % 2 == 1) {
      ASSERT_EQ(error_of(import_font_from_path(dir_.path() / "one.ttf", library_dir())), "");
    }
    if (referenced) {
      ASSERT_TRUE(set_font_references(state_, "session-1", {id}, library_dir()));
    }
    base::Result<> imported;
    std::thread importer(
        [&] { imported = import_font_from_path(dir_.path() / "one.ttf", library_dir()); });
    // Runs on the test's own thread while the importer works; nothing orders the two, so both
    // outcomes are accepted below.
    auto deleted = delete_font_asset(state_, id, library_dir());
    importer.join();

    EXPECT_EQ(error_of(imported), "");
    if (referenced) {
      EXPECT_EQ(deleted, FontDeletion::deferred);
      EXPECT_EQ(names_in(library()), std::vector<std::string>{published.filename().string()});
      // The import during the race must not have cancelled the deferral: releasing the last
      // reference still deletes the file.
      auto released = set_font_references(state_, "session-1", {}, library_dir());
      ASSERT_TRUE(released);
      EXPECT_EQ(*released, std::vector<std::string>{id});
      EXPECT_TRUE(names_in(library()).empty());
    } else {
      // Not found is a fair answer when the delete came before the import had published, as can
      // happen in round 0.
      EXPECT_TRUE(deleted ? *deleted == FontDeletion::deleted
                          : deleted.error().code == kEditorFontAssetNotFound)
          << (deleted ? "" : deleted.error().code);
      const auto names = names_in(library());
      EXPECT_TRUE(names.empty() ||
                  names == std::vector<std::string>{published.filename().string()});
      if (!names.empty()) {
        EXPECT_EQ(read_file(published), bytes);
      }
      // Succeeds exactly when the race left a file, and also empties the library for the next
      // round.
      auto again = delete_font_asset(state_, id, library_dir());
      EXPECT_EQ(again.has_value(), !names.empty());
    }
    EXPECT_TRUE(names_in(library()).empty());
    // The lock is released at the end of each round, before the next round's calls need it.
    auto lifecycle = state_.font_lifecycle.lock();
    EXPECT_TRUE(lifecycle.guard->deferred_font_deletions.empty());
    EXPECT_TRUE(lifecycle.guard->font_references.empty());
  }
}

// Runs imports against a made-up system font folder, kept apart from the library inside the same
// temporary folder.
class SystemFontImport : public FontLibrary {
 protected:
  fs::path fonts() const { return dir_.path() / "system" / "fonts"; }
  base::Result<> import_by_path(const fs::path& listed) {
    // The id is computed from the path alone, so a path with no file behind it still gives an id,
    // one that the search does not find.
    return import_system_font({fonts()}, platform::system_font_id(listed), library_dir());
  }
};

TEST_F(SystemFontImport, FindsTheListedFontByIdAndImportsWhatALinkInTheFoldersNames) {
  // Lies in a subfolder with an upper-case extension, so the search must go into subfolders and
  // ignore case.
  write_file(fonts() / "sub" / "Real.TTF", "real");
  write_file(dir_.path() / "private" / "secret.ttf", "secret");
  fs::create_symlink(fonts() / "sub" / "Real.TTF", fonts() / "alias.otf");
  // The link lies in a font folder but its target is outside of them. It is refused as invalid,
  // not reported as missing.
  fs::create_symlink(dir_.path() / "private" / "secret.ttf", fonts() / "planted.ttf");

  EXPECT_EQ(error_of(import_by_path(fonts() / "sub" / "Real.TTF")), "");
  EXPECT_EQ(error_of(import_by_path(fonts() / "alias.otf")), "");
  EXPECT_EQ(error_of(import_by_path(fonts() / "planted.ttf")), kEditorFontFileInvalid);
  EXPECT_EQ(error_of(import_by_path(fonts() / "missing.ttf")), kEditorSystemFontNotFound);
  // The link brought in the file it names, under that file's extension.
  EXPECT_EQ(names_in(library()), std::vector<std::string>{published_name("real", "ttf")});
}

// The cut is by stem across folders, not by path. Even numbers go to "even" and odd ones to "odd",
// so in path order f800 would be the 401st and f799 the last. By stem f799 is the 800th and still
// allowed, while f800 is the 801st.
TEST_F(SystemFontImport, OnlyTheFirst800FontsInStemOrderCanBeImported) {
  // Stems "f000" to "f800": the 801st in order is the last one written.
  for (int i = 0; i <= 800; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.ttf", i);
    // Each file contains its own name, so no two of them share a digest.
    write_file(fonts() / (i % 2 ? "odd" : "even") / name, name);
  }
  EXPECT_EQ(error_of(import_by_path(fonts() / "even" / "f800.ttf")), kEditorSystemFontNotFound);
  EXPECT_EQ(error_of(import_by_path(fonts() / "odd" / "f799.ttf")), "");
}

}  // namespace
}  // namespace wendle::editor::sidecar::font_library_test
