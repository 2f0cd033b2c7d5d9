/*
 * Hands out the version text that the build defines as WENDLE_VERSION.
 */
#include "app/app_version.hpp"

#ifndef WENDLE_VERSION
#error "WENDLE_VERSION is set by the build"
#endif

namespace wendle::app {

std::string_view app_version() { return WENDLE_VERSION; }

}  // namespace wendle::app
