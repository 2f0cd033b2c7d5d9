// The watermark AI's material stream ("ai-begin") as the route assembles it: messages, each a
// 16-bit little-endian length and that many bytes of an AiMaterialChunk, taken one by one until
// the first refused or the stream's end, then the answer written as the route's reply. A message
// that does not decode ends the stream as a failed read would.
#include <cstddef>
#include <cstdint>
#include <span>

#include "editor/codec/bridge_json.hpp"
#include "editor/router/routes/material_assembly.hpp"
#include "fuzz_input.hpp"
#include "protocol/messages/all.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wendle;
  std::span<const std::uint8_t> stream{data, size};
  editor::router::MaterialAssembly material;
  while (const auto message = fuzz::take_message(stream)) {
    protocol::MessageReader reader{*message};
    auto chunk = protocol::v2::AiMaterialChunk::decode(reader);
    if (!chunk || !material.accept(std::move(*chunk))) return 0;
  }
  auto answer = material.finish();
  if (!answer) return 0;
  (void)editor::codec::reply_text_of_tree(*answer);
  return 0;
}
