// The update service's managed state: the download link of the last update check, if any.
#pragma once

#include <optional>
#include <string>

#include "base/poisonable_mutex.hpp"

namespace wendle::app {

struct UpdateState {
  base::PoisonableMutex<std::optional<std::string>> download_link;
};

}  // namespace wendle::app
