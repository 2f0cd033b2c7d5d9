// Reading byte ranges of a preview's candidate PDF through the dispatcher against the real
// stand-in engine: the bytes of the range, and the ranges and ids refused before it is started.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/commands/command_fixture.hpp"

namespace wendle::commands::test {
namespace preview_range_command_test {

using nlohmann::json;

// Reads slices of a preview's PDF, both ends included, and checks the bytes or the error code. A
// test that needs real bytes first calls the helper that opens a document and previews a rotation,
// then passes the returned id to each read. The refusal test opens no session until its last step,
// so the engine's log can be checked while it must still be empty.
constexpr const char* kSession = "session-1";

std::string range_code(const app::testing::CallResult& result) {
  return result.answer ? std::string() : result.answer.error().code;
}

// The answer holds raw bytes rather than JSON; copying by iterators keeps zero bytes too.
std::string range_bytes(const app::testing::CallResult& result) {
  EXPECT_TRUE(result.answer) << range_code(result);
  if (!result.answer) return {};
  const auto& bytes = std::get<app::CommandBytes>(*result.answer);
  return {bytes.begin(), bytes.end()};
}

class PreviewRangeCommand : public CommandFixture {
 protected:
  // Passes its arguments on unchecked, so reversed ranges and malformed ids reach the command
  // itself.
  app::testing::CallResult read(const std::string& preview_id, std::uint64_t start,
                                std::uint64_t end, const std::string& session = kSession) {
    return call(
        "editor_preview_pdf_range",
        {{"sessionId", session}, {"previewId", preview_id}, {"start", start}, {"end", end}});
  }

  // A rotation of page 1 of a new two-page document; the preview's id.
  std::string make_preview() {
    // Has to come first, since the preview is made in the session that this opens.
    open_session(write_pdf("doc.pdf", 2));
    auto answer = call("editor_page_preview",
                       {{"sessionId", kSession},
                        {"request", {{"operation", "rotate"}, {"pages", {1}}, {"degrees", 90}}}});
    EXPECT_TRUE(answer.answer) << range_code(answer);
    if (!answer.answer) return {};
    return json::parse(std::get<app::JsonText>(*answer.answer).text)["previewId"];
  }
};

TEST_F(PreviewRangeCommand, ARangeReadsExactlyItsBytes) {
  const std::string preview = make_preview();
  // With the end included, 0 to 0 is one byte and 1 to 4 is four, which together spell the "%PDF-"
  // that opens a PDF.
  EXPECT_EQ(range_bytes(read(preview, 0, 0)), "%");
  EXPECT_EQ(range_bytes(read(preview, 1, 4)), "PDF-");
  EXPECT_EQ(range_code(read("preview-999", 0, 0)), "editor_preview_not_found");
}

TEST_F(PreviewRangeCommand, BadRangesAndIdsAreRefusedBeforeTheEngineStarts) {
  // The longest id accepted; one more character is refused below.
  const std::string longest(128, 'p');
  EXPECT_EQ(range_code(read("preview-1", 10, 9)), "editor_preview_range_invalid");
  for (const std::string& id : std::vector<std::string>{"", longest + "p", "a.b", "a/b", ".."}) {
    EXPECT_EQ(range_code(read(id, 0, 1)), "editor_preview_range_invalid") << id;
  }
  EXPECT_EQ(range_code(read("preview-1", 0, 1, "session-1/previews")),
            "editor_preview_range_invalid");
  EXPECT_TRUE(engine_calls().empty()) << "the engine is not started";
  // Comes after the check of the empty log because the last read is meant to reach the engine.
  // "Not found" instead of "range invalid" shows that the id passed the length check.
  open_session(write_pdf("doc.pdf", 1));
  EXPECT_EQ(range_code(read(longest, 0, 1)), "editor_preview_not_found")
      << "an id of 128 characters is sent";
}

}  // namespace preview_range_command_test
}  // namespace wendle::commands::test
