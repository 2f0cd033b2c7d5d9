// Wendle's program entry. The desktop shell is not wired in yet: the program starts and exits
// cleanly so that the build, the set-up commands and CI can be exercised end to end.
#include <cstdio>

int main() {
  std::puts("Wendle 4.2.1");
  return 0;
}
