// The answer of a metered-service command: its value written as compact JSON, or its failure.
#pragma once

#include <utility>

#include "base/json_value.hpp"
#include "base/json_writer.hpp"
#include "base/result.hpp"
#include "commands/command_results.hpp"

namespace wendle::commands {

inline JsonResult json_value_answer(base::Result<base::JsonValue> value) {
  if (!value) return base::fail(std::move(value.error()));
  return JsonText{base::write_json(*value)};
}

}  // namespace wendle::commands
