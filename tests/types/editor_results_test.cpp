/*
 * Checks the exact JSON text written for the small result records of the editor. Only encoding is
 * covered, since each expectation builds a value in place and compares its text.
 */
#include "types/editor_results.hpp"

#include <gtest/gtest.h>

namespace wendle::types {
namespace {

using base::encode_to_text;

// The enumerators are written as JSON strings, and `is_default` appears as "default", so the text
// can't be derived from the enumerator's name.
TEST(EditorResults, DefaultPdfStatusIsABareName) {
  EXPECT_EQ(encode_to_text(DefaultPdfStatus::is_default), R"("default")");
  EXPECT_EQ(encode_to_text(DefaultPdfStatus::other), R"("other")");
  EXPECT_EQ(encode_to_text(DefaultPdfStatus::unknown), R"("unknown")");
}

TEST(EditorResults, RecordsAreCompactWithEveryKeyInOrder) {
  // This is the largest unsigned 64-bit value. A detour through a double, which holds 53 bits
  // exactly, would change its last digits.
  EXPECT_EQ(encode_to_text(EditorExportResult{.file_size = 18446744073709551615u}),
            R"({"fileSize":18446744073709551615})");
  EXPECT_EQ(encode_to_text(FontDeleteResult{.status = FontDeletion::deleted}),
            R"({"status":"deleted"})");
  EXPECT_EQ(encode_to_text(FontDeleteResult{.status = FontDeletion::deferred}),
            R"({"status":"deferred"})");
  EXPECT_EQ(encode_to_text(
                PageOutputSummary{.output_count = 2, .total_page_count = 9, .total_file_size = 0}),
            R"({"outputCount":2,"totalPageCount":9,"totalFileSize":0})");
  // An empty list is still written as [], so the key is present even when nothing was deleted.
  EXPECT_EQ(encode_to_text(FontReferenceUpdate{}), R"({"deletedAssetIds":[]})");
  // Only what JSON requires is escaped; other text is copied as it is.
  EXPECT_EQ(encode_to_text(FontReferenceUpdate{.deleted_asset_ids = {"a\"b\\c\nd\x01/字"}}),
            R"({"deletedAssetIds":["a\"b\\c\nd\u0001/字"]})");
}

}  // namespace
}  // namespace wendle::types
