// The material of an ai-begin stream at the edge of its limits, where a stream through the engine
// would have to carry 16 MiB: the last piece that fits and the first byte past the end.
#include "editor/router/routes/material_assembly.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/sha256.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;

v2::AiMaterialChunk piece(std::uint64_t offset, std::size_t size) {
  v2::AiMaterialChunk chunk;
  chunk.chunk = v2::AiGatewayBody{.offset = offset,
                                  .content = std::vector<std::uint8_t>(size, std::uint8_t{'x'})};
  return chunk;
}

TEST(MaterialAssembly, TheWholeLimitFillsAndNoPieceReachesPastIt) {
  MaterialAssembly material;
  v2::AiSending sending;
  sending.body_length = kMaterialBodyLimit;
  sending.body_digest = base::sha256_hex(std::string(kMaterialBodyLimit, 'x'));
  v2::AiMaterialChunk header;
  header.chunk = sending;
  ASSERT_TRUE(material.accept(header));
  for (std::uint64_t offset = 0; offset < kMaterialBodyLimit; offset += kMaterialPieceLimit) {
    ASSERT_TRUE(material.accept(piece(offset, kMaterialPieceLimit))) << offset;
  }
  // An empty piece at the end changes nothing; one byte more is past the limit.
  EXPECT_TRUE(material.accept(piece(kMaterialBodyLimit, 0)));
  auto finished = material.finish();
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->at("body").get<std::string>().size(), kMaterialBodyLimit);
  auto past = material.accept(piece(kMaterialBodyLimit, 1));
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().code, "sidecar_bytes_sequence_invalid");
}

}  // namespace
}  // namespace wendle::editor::router
