// The raw character codes of a text source that have no Unicode mapping, as the inspect route
// answers them and as editor_unknown_unicode_inspect returns them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_record.hpp"

namespace wendle::types {

struct UnknownUnicodeInspection {
  std::string artifact_revision_id;  // the inspection is bound to this revision
  std::uint64_t model_revision = 0;
  std::string source_id;
  std::string operand_sha256;  // digest of the inspected operands, as the sidecar writes it
  // One inner list per content-stream operand, in order; an operand may have no codes.
  std::vector<std::vector<std::string>> codes_by_operand;

  friend bool operator==(const UnknownUnicodeInspection&,
                         const UnknownUnicodeInspection&) = default;
};

[[nodiscard]] base::JsonResult<UnknownUnicodeInspection> parse_unknown_unicode_inspection(
    std::string_view text);

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::UnknownUnicodeInspection> {
  using R = wendle::types::UnknownUnicodeInspection;
  // clang-format off
  static constexpr auto spec = record<R>("UnknownUnicodeInspection", UnknownKeys::ignore,
      required("artifactRevisionId", &R::artifact_revision_id),
      required("modelRevision", &R::model_revision),
      required("sourceId", &R::source_id),
      required("operandSha256", &R::operand_sha256),
      required("codesByOperand", &R::codes_by_operand));
  // clang-format on
};

extern template std::string wendle::base::encode_to_text(
    const wendle::types::UnknownUnicodeInspection&);
