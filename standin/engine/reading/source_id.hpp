// The id of a text source: the SHA-256 (64 lower-case hex digits) of
// "<document digest>:<page>:<index>", which the page model gives its sources as it reads them (see
// `source_model.hpp`).
#pragma once

#include <cstdint>
#include <string>

namespace wendle::standin {

// The id of the `index`-th source of page `page` of the revision whose bytes have `digest`.
std::string source_id_of(const std::string& digest, std::uint32_t page, std::size_t index);

}  // namespace wendle::standin
