// The maker API's reply envelope around each payload the services read, the payload chosen by the
// first byte.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_input.hpp"
#include "types/tea_response.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wendle;
  std::span<const std::uint8_t> bytes{data, size};
  if (bytes.empty()) return 0;
  const auto choice = fuzz::take_choice(bytes, 4);
  const auto body = fuzz::as_text(bytes);
  switch (choice) {
    case 0:
      (void)types::parse_tea_response_account_info(body);
      break;
    case 1:
      (void)types::parse_tea_response_login_response(body);
      break;
    case 2:
      (void)types::parse_tea_response_wechat_login_payload(body);
      break;
    default:
      (void)types::parse_tea_response_batch_response(body);
      break;
  }
  return 0;
}
