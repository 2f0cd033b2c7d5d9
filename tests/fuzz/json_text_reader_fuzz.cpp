// The strict JSON text reader: a whole text into a tree, and the same text skipped unread.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/json_text_reader.hpp"
#include "base/json_writer.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wendle;
  const auto text = fuzz::as_text({data, size});
  auto tree = base::parse_json_value(text);
  base::JsonTextReader skipper(text);
  if (auto skipped = skipper.ignore_value(); skipped) (void)skipper.end();
  // What the reader keeps must be writable again and read back the same.
  if (tree) {
    auto again = base::parse_json_value(base::write_json(*tree));
    if (!again || *again != *tree) __builtin_trap();
  }
  return 0;
}
