// The status detail of a failed sidecar call: the bytes of the "grpc-status-details-bin" trailer
// under each status code, the code chosen by the first byte.
#include <grpcpp/support/status.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "editor/calls/call_status.hpp"
#include "editor/calls/status_error_code.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wendle;
  std::span<const std::uint8_t> bytes{data, size};
  if (bytes.empty()) return 0;
  editor::calls::CallStatus status;
  status.code = static_cast<grpc::StatusCode>(fuzz::take_choice(bytes, 18));
  status.details = std::string(fuzz::as_text(bytes));
  (void)editor::calls::status_error_code(status);
  return 0;
}
