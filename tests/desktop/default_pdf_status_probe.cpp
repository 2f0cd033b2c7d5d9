// Prints what the default PDF application check finds ("default", "other" or "unknown") on the
// desktop that this process's XDG variables describe.
#include <cstdio>

#include "platform/default_pdf_app.hpp"

int main() {
  using namespace wendle::platform;
  const std::string_view status = default_pdf_status_text(query_default_pdf_status());
  std::printf("%.*s\n", static_cast<int>(status.size()), status.data());
  return 0;
}
