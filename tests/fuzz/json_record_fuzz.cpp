// The record engine over the records read from outside JSON text: the sidecar's replies and
// handshake, the maker API's replies, and the files the program keeps (telemetry settings and
// queue, a report's input). The first byte picks the record; every record that reads is written
// again and must read back to the same text.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "base/json_record.hpp"
#include "editor/sidecar/sidecar_handshake.hpp"
#include "fuzz_input.hpp"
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
#include "types/telemetry_records.hpp"
#include "types/unknown_unicode_inspection.hpp"
#include "types/update_records.hpp"

namespace {

using namespace wendle;

// Reads the text with `parse`. A record that reads is written; when that text reads again (a record
// may leave out members it only reads), it must write the same text again.
template <class Parse>
void read_record(std::string_view text, Parse parse) {
  auto record = parse(text);
  if (!record) return;
  if constexpr (base::JsonRecordType<std::remove_cvref_t<decltype(*record)>>) {
    const auto written = base::encode_to_text(*record);
    auto again = parse(written);
    if (again && base::encode_to_text(*again) != written) __builtin_trap();
  }
}

template <class Record>
auto decoder() {
  return [](std::string_view text) { return base::decode_from_text<Record>(text); };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes{data, size};
  if (bytes.empty()) return 0;
  const auto choice = fuzz::take_choice(bytes, 19);
  const auto text = fuzz::as_text(bytes);
  switch (choice) {
    case 0:
      read_record(text, types::parse_editor_session);
      break;
    case 1:
      read_record(text, types::parse_editor_source_detail);
      break;
    case 2:
      read_record(text, types::parse_source_delete_commit);
      break;
    case 3:
      read_record(text, types::parse_editor_sidecar_health);
      break;
    case 4:
      read_record(text, types::parse_system_font_response);
      break;
    case 5:
      read_record(text, types::parse_font_catalog);
      break;
    case 6:
      read_record(text, types::parse_editor_bookmark_summary);
      break;
    case 7:
      read_record(text, types::parse_editor_source_inventory);
      break;
    case 8:
      read_record(text, types::parse_editor_merge_import_result);
      break;
    case 9:
      read_record(text, types::parse_source_delete_preparation);
      break;
    case 10:
      read_record(text, types::parse_unknown_unicode_inspection);
      break;
    case 11:
      read_record(text, types::parse_prepared_page_output_response);
      break;
    case 12:
      read_record(text, types::parse_editor_image_asset);
      break;
    case 13:
      read_record(text, types::parse_check_response);
      break;
    case 14:
      read_record(text, types::parse_telemetry_settings);
      break;
    case 15:
      read_record(text, types::parse_queue_file);
      break;
    case 16:
      read_record(text, types::parse_report_input);
      break;
    case 17:
      read_record(text, editor::sidecar::parse_sidecar_handshake);
      break;
    default:
      read_record(text, decoder<editor::sidecar::SidecarHandshake>());
      break;
  }
  return 0;
}
