// The picture of the driven program's window as the test display shows it, taken from the X
// server rather than from the driver: the driver's own picture waits for a frame the page
// presents, which a page at rest may not do.
#pragma once

#include <optional>
#include <string>

namespace wendle::ui::testing {

// PNG bytes of the driven program's largest visible window; none when it cannot be read.
std::optional<std::string> display_picture_of_program();

}  // namespace wendle::ui::testing
