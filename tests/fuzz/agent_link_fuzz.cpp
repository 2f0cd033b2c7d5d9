// The check of a link from an agent answer before the browser is asked to open it. What passes
// must be a plain web address: "http://" or "https://" and a host, no white space or control
// character, and a link that passes the check again unchanged (the standard's form of a link is
// its own form, so what the browser is handed is what it will read).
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
  const auto again = services::agent::check_agent_link(text);
  if (!again || *again != text) __builtin_trap();
  return 0;
}
