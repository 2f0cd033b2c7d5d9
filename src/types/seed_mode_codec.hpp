// The layout mode as a watermark seed is prepared with it: read from its name ("exact") or from a
// map holding the name as its single key ({"exact":null} or {"exact":{}}), written as its name.
#pragma once

#include <string>

#include "base/json_record.hpp"
#include "types/word_layout_mode.hpp"

template <>
struct wendle::base::JsonEnum<wendle::types::WordLayoutMode> {
  static constexpr auto spec = enumeration<wendle::types::WordLayoutMode>("exact", "dynamic");
};

namespace wendle::types {

struct SeedModeCodec : base::EnumWriting<WordLayoutMode> {
  static std::string expecting() { return "string or map"; }

  [[nodiscard]] static base::JsonResult<WordLayoutMode> from_value(const base::JsonValue& v) {
    if (v.is_string())
      return base::match_enum_name<WordLayoutMode>(v.get_ref<const std::string&>());
    if (!v.is_object())
      return base::json_fail(base::invalid_type_text(base::describe_value(v), expecting()));
    if (v.size() != 1)
      return base::json_fail(base::invalid_value_text("map", "map with a single key"));
    const auto member = v.begin();
    auto mode = base::match_enum_name<WordLayoutMode>(member.key());
    if (!mode) return mode;
    // The name carries no value: null or an empty map.
    const auto& unit = member.value();
    if (!unit.is_null() && !(unit.is_object() && unit.empty()))
      return base::json_fail(base::invalid_type_text(base::describe_value(unit), "unit"));
    return mode;
  }
};

}  // namespace wendle::types
