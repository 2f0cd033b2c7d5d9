// An opt-in record of what the engine reads from many real PDFs, for checking that a change to its
// reading leaves every result as it was, rather than for ./dev test: with WENDLE_PAGE_MODEL_DIGESTS
// naming a file that lists PDFs (one path a line), each document is opened in one engine, the model
// of every page is read one page at a time, and every page is searched for a few words. One line a
// document goes to WENDLE_PAGE_MODEL_DIGESTS_OUT (standard output without it): the path, the page
// count, the SHA-256 of the page models' messages and that of the searches' replies (or "refused"
// and why). Two runs' outputs are compared with diff. Without the variable the test is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "base/sha256.hpp"
#include "kelvor/sidecar/v2/reading.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "tests/standin/real_pdf_session.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace pb = kelvor::sidecar::v2;

// Words found on most pages, one of them across a space.
constexpr const char* kQueries[] = {"which", "tion", "of the", "plot"};

// The message's bytes with its fields in one order, so that equal messages give equal bytes.
std::string stable_bytes(const google::protobuf::Message& message) {
  std::string out;
  google::protobuf::io::StringOutputStream stream(&out);
  google::protobuf::io::CodedOutputStream coded(&stream);
  coded.SetSerializationDeterministic(true);
  message.SerializeToCodedStream(&coded);
  coded.Trim();
  return out;
}

class PageModelDigests : public test_support::RealPdfSessionTest {
 protected:
  // The engine starts only when a list is named.
  void SetUp() override {}

  std::string digests(const std::filesystem::path& path) {
    pb::SessionSummary session;
    auto status = open(path, session, std::chrono::seconds(60));
    if (!status.ok()) return "refused\t" + status.error_message();
    const auto snapshot = test_support::snapshot_of(session);
    base::Sha256 models;
    for (std::uint32_t page = 0; page < session.page_count(); ++page) {
      pb::PageRequest request;
      *request.mutable_snapshot() = snapshot;
      request.set_page(page);
      pb::DtoEditorPageResult reply;
      status = call<pb::ReadingService>("GetPage", context(std::chrono::seconds(60)).get(), request,
                                        &reply);
      if (!status.ok()) return "failed\tGetPage " + std::to_string(page);
      models.update(stable_bytes(reply.page()));
    }
    base::Sha256 searches;
    for (const char* query : kQueries) {
      pb::SearchRequest search;
      *search.mutable_snapshot() = snapshot;
      for (std::uint32_t page = 0; page < session.page_count(); ++page) search.add_pages(page);
      search.set_query(query);
      pb::SearchReply found;
      status = call<pb::ReadingService>("Search", context(std::chrono::seconds(300)).get(), search,
                                        &found);
      if (!status.ok())
        return std::string("failed\tSearch ") + query + " " + status.error_message();
      found.clear_revision();
      searches.update(stable_bytes(found));
    }
    return std::to_string(session.page_count()) + "\t" + models.finish() + "\t" + searches.finish();
  }
};

TEST_F(PageModelDigests, OfEveryListedPdf) {
  const char* list = std::getenv("WENDLE_PAGE_MODEL_DIGESTS");
  if (list == nullptr) GTEST_SKIP() << "WENDLE_PAGE_MODEL_DIGESTS names no list of PDFs";
  std::ifstream paths(list);
  ASSERT_TRUE(paths) << list;
  const char* out_path = std::getenv("WENDLE_PAGE_MODEL_DIGESTS_OUT");
  std::ofstream out_file;
  if (out_path != nullptr) out_file.open(out_path);
  std::ostream& out = out_path != nullptr ? out_file : std::cout;
  start_engine();
  for (std::string line; std::getline(paths, line);) {
    if (line.empty()) continue;
    out << line << "\t" << digests(line) << std::endl;
  }
}

}  // namespace
}  // namespace wendle::editor::sidecar
