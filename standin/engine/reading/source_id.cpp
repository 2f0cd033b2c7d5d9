/*
 * Hashes digest, page and index into one id; the colons keep page 1, index 23 apart from page 12,
 * index 3.
 */
#include "standin/engine/reading/source_id.hpp"

#include "base/sha256.hpp"

namespace wendle::standin {

std::string source_id_of(const std::string& digest, std::uint32_t page, std::size_t index) {
  return base::sha256_hex(digest + ":" + std::to_string(page) + ":" + std::to_string(index));
}

}  // namespace wendle::standin
