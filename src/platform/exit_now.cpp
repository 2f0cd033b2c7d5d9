#include "platform/exit_now.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/fd_io.hpp"

namespace wendle::platform {

void exit_now(std::string_view message, int status) {
  std::string line(message);
  line += '\n';
  (void)write_all(STDERR_FILENO, line);  // nothing is left to tell of a failed write
  std::_Exit(status);
}

}  // namespace wendle::platform
