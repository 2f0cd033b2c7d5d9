// The checks of an agent run's final reply, as the chat reads the sidecar's answer: the text as one
// JSON value, then the check of the whole reply for the run, or (chosen by the first byte) one of
// the checks it is made of, over the same value, so that inputs reach each without the envelope.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/json_text_reader.hpp"
#include "base/json_writer.hpp"
#include "fuzz_input.hpp"
#include "services/agent/agent_answer_checks.hpp"

namespace {

using namespace wendle;
namespace agent = services::agent;

constexpr std::string_view kRunId = "run-1";

// The selected pages of an extract as its check reads them: the unsigned integers of the value's
// "selectedPages" in order.
std::vector<std::uint64_t> selected_pages_of(const base::JsonValue& reply) {
  std::vector<std::uint64_t> pages;
  if (!reply.is_object()) return pages;
  const auto selected = reply.find("selectedPages");
  if (selected == reply.end() || !selected->is_array()) return pages;
  for (const base::JsonValue& page : *selected) {
    if (page.is_number_unsigned()) pages.push_back(page.get<std::uint64_t>());
  }
  return pages;
}

const base::JsonValue& page_sources_of(const base::JsonValue& reply) {
  static const base::JsonValue none;
  if (!reply.is_object()) return none;
  const auto sources = reply.find("pageSources");
  return sources == reply.end() ? none : *sources;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes{data, size};
  if (bytes.empty()) return 0;
  const auto choice = fuzz::take_choice(bytes, 5);
  auto reply = base::parse_json_value(fuzz::as_text(bytes));
  if (!reply) return 0;
  switch (choice) {
    case 0:
      // A reply that passes is written as the chat's result.
      if (agent::check_agent_final_reply(*reply, kRunId)) (void)base::write_json(*reply);
      break;
    case 1:
      (void)agent::check_agent_extract_candidates(*reply);
      break;
    case 2:
      (void)agent::check_agent_extract_result(*reply);
      break;
    case 3:
      (void)agent::check_agent_candidate_pages(page_sources_of(*reply));
      break;
    default: {
      const auto pages = selected_pages_of(*reply);
      (void)agent::check_agent_candidate_sources(page_sources_of(*reply), pages, *reply);
      break;
    }
  }
  return 0;
}
