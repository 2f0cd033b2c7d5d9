// The single-instance hand-over: the body a later launch sends to the running instance.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.hpp"
#include "platform/single_instance.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)wendle::platform::decode_launch_body(wendle::fuzz::as_text({data, size}));
  return 0;
}
