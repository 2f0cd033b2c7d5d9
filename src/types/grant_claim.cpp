/*
 * Decodes a claim by the rules of its JsonRecord specialisation alone.
 */
#include "types/grant_claim.hpp"

namespace wendle::types {

base::JsonResult<Claim> parse_claim(std::string_view text) {
  return base::decode_from_text<Claim>(text);
}

}  // namespace wendle::types
