// The check of a link from an agent answer before the browser is asked to open it. What passes
// must be a plain web address: "http://" or "https://" and a host, no white space or control
// character, and a link that passes the check again. (It need not come back unchanged: a host
// given in escapes, "%32", is written decoded, "2", which the parser then reads as the address
// 0.0.0.2, as a browser does.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_input.hpp"
#include "services/agent/agent_link.hpp"

namespace {

bool is_plain_text(std::string_view link) {
  return std::ranges::none_of(link, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == 0x7f;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wendle;
  auto link = services::agent::check_agent_link(fuzz::as_text({data, size}));
  if (!link) return 0;
  const std::string_view text = *link;
  const bool web = text.starts_with("http://") || text.starts_with("https://");
  if (!web || !is_plain_text(text)) __builtin_trap();
  if (!services::agent::check_agent_link(text)) __builtin_trap();
  return 0;
}
