// This build's version text, as the application configuration holds it ("4.2.1").
#pragma once

#include <string_view>

namespace wendle::app {

std::string_view app_version();

}  // namespace wendle::app
