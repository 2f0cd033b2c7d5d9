// The names every command body's signature uses, from the dispatcher's machinery, brought into the
// commands' namespace.
#pragma once

#include "app/dispatch/invocation.hpp"

namespace wendle::app {
class Application;
}  // namespace wendle::app

namespace wendle::commands {

using app::Application;
using app::BytesResult;
using app::JsonResult;
using app::JsonText;

}  // namespace wendle::commands
