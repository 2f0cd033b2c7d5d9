// The front end's commands as the shell receives them: the bridge message (command name and
// payload, or Base64 bytes), read by the shell's reader, then the argument taking of the named
// command from the command table, without running its body.
#include <cstddef>
#include <cstdint>

#include "commands/command_table.hpp"
#include "fuzz_input.hpp"
#include "ui/bridge_messages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wendle;
  auto request = ui::parse_bridge_request(fuzz::as_text({data, size}));
  if (!request) return 0;
  const app::CommandEntry* entry = commands::find_command(request->command);
  if (entry == nullptr) return 0;
  (void)entry->take_arguments(request->payload);
  return 0;
}
