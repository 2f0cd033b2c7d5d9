// Every reader of outside JSON text refuses a million opening brackets, whether they stand for
// the record itself or for a member's value, without recursing into them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "types/editor_bookmark_summary.hpp"
#include "types/editor_font_asset.hpp"
#include "types/editor_image_asset.hpp"
#include "types/editor_merge_import_result.hpp"
#include "types/editor_session.hpp"
#include "types/editor_sidecar_health.hpp"
#include "types/editor_source_detail.hpp"
#include "types/editor_source_inventory.hpp"
#include "types/prepared_page_output.hpp"
#include "types/report_records.hpp"
#include "types/source_delete_commit.hpp"
#include "types/source_delete_preparation.hpp"
#include "types/system_font_response.hpp"
#include "types/tea_response.hpp"
#include "types/telemetry_records.hpp"
#include "types/unknown_unicode_inspection.hpp"
#include "types/update_records.hpp"

namespace wendle::types {
namespace deep_nesting_test {

// Whether the parser refused the text.
template <auto Parse>
bool refuses(std::string_view text) {
  // Only has_value is asked, so the wording and position of the error are left open. Taking the
  // parser as a template argument gives parsers with different result types one signature, which
  // lets a single table hold them.
  return !Parse(text).has_value();
}

// A reader that called itself once per bracket would run out of stack here, and that ends the
// whole test process instead of failing one expectation. A new reader is covered only once it has
// a row in this table.
TEST(DeepNesting, EveryOutsideReaderRefusesAMillionOpeningBrackets) {
  const std::pair<const char*, std::function<bool(std::string_view)>> readers[] = {
      {"session", refuses<parse_editor_session>},
      {"source detail", refuses<parse_editor_source_detail>},
      {"source delete commit", refuses<parse_source_delete_commit>},
      {"sidecar health", refuses<parse_editor_sidecar_health>},
      {"system fonts", refuses<parse_system_font_response>},
      {"font catalog", refuses<parse_font_catalog>},
      {"bookmarks", refuses<parse_editor_bookmark_summary>},
      {"source inventory", refuses<parse_editor_source_inventory>},
      {"merge import", refuses<parse_editor_merge_import_result>},
      {"source delete preparation", refuses<parse_source_delete_preparation>},
      {"unknown unicode", refuses<parse_unknown_unicode_inspection>},
      {"page output", refuses<parse_prepared_page_output_response>},
      {"image asset", refuses<parse_editor_image_asset>},
      {"update check", refuses<parse_check_response>},
      {"telemetry settings", refuses<parse_telemetry_settings>},
      {"telemetry queue", refuses<parse_queue_file>},
      {"report input", refuses<parse_report_input>},
      {"account envelope", refuses<parse_tea_response_account_info>},
      {"sign-in envelope", refuses<parse_tea_response_login_response>},
      {"WeChat envelope", refuses<parse_tea_response_wechat_login_payload>},
      {"batch envelope", refuses<parse_tea_response_batch_response>},
  };
  // The brackets are never closed, so the text is malformed at any depth; the point is that the
  // refusal comes back as an ordinary error value.
  const std::string brackets(1'000'000, '[');
  for (const auto& [name, refused] : readers) {
    EXPECT_TRUE(refused(brackets)) << name;
    // The envelope readers know `data`, so the brackets reach the payload's reader. For an account
    // the first bracket opens its array form and the rest stand where the id goes, which takes any
    // JSON value.
    EXPECT_TRUE(refused(R"({"data":)" + brackets)) << name;
    // A reader that ignores unknown members still has to step over their values, so skipping must
    // cope with the depth as well.
    EXPECT_TRUE(refused(R"({"unknownMember":)" + brackets)) << name;
  }
}

}  // namespace deep_nesting_test
}  // namespace wendle::types
