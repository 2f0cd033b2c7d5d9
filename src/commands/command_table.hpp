// The 94 front-end commands.
#pragma once

#include <span>
#include <string_view>

#include "app/dispatch/command_entry.hpp"

namespace wendle::commands {

// Every command, in the table's order (by name).
std::span<const app::CommandEntry> command_table();

// The command with exactly this name (byte for byte, case-sensitive), or null. Compares only with
// the names of the same length and allocates nothing.
const app::CommandEntry* find_command(std::string_view name);

}  // namespace wendle::commands
