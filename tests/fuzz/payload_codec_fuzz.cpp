// The payload codec in both directions for every message type with a struct, the type chosen by
// the first byte and the direction by the second: JSON text to message bytes, or message bytes
// to JSON; whatever one direction accepts is also taken back the other way.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/json_text_reader.hpp"
#include "editor/codec/sidecar_plans.hpp"
#include "fuzz_input.hpp"
#include "protocol/message_type.hpp"

namespace {

using namespace wendle;

constexpr std::string_view kPackage = "kelvor.sidecar.v2.";

const editor::codec::MessagePlan* plan_of(const protocol::MessageType& type) {
  if (!type.full_name.starts_with(kPackage)) return nullptr;
  return editor::codec::find_sidecar_plan(type.full_name.substr(kPackage.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes{data, size};
  if (bytes.size() < 2) return 0;
  const auto types = protocol::message_types();
  const auto* plan = plan_of(types[fuzz::take_choice(bytes, types.size())]);
  if (plan == nullptr || plan->entry == nullptr || !plan->entry->json_to_bytes) return 0;
  const auto& entry = *plan->entry;
  base::JsonValue json;
  std::vector<std::uint8_t> encoded;
  if (fuzz::take_choice(bytes, 2) == 0) {
    auto read = base::parse_json_value(fuzz::as_text(bytes));
    if (!read || !entry.json_to_bytes(*plan, *read, encoded)) return 0;
    (void)entry.bytes_to_json(*plan, encoded, json);
  } else {
    if (!entry.bytes_to_json(*plan, bytes, json)) return 0;
    (void)entry.json_to_bytes(*plan, json, encoded);
  }
  return 0;
}
