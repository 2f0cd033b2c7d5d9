// Command results that are not a single record, as compact text: a record that may be absent
// (the literal null when it is) and a list of records (an array in list order).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json_record.hpp"

namespace wendle::types {

template <base::JsonRecordType Record>
std::string encode_optional_to_text(const std::optional<Record>& record) {
  base::JsonWriter writer;
  base::OptionalCodec<base::RecordCodec<Record>>::write(writer, record);
  return std::move(writer).take();
}

template <base::JsonRecordType Record>
std::string encode_list_to_text(const std::vector<Record>& records) {
  base::JsonWriter writer;
  base::ListCodec<base::RecordCodec<Record>>::write(writer, records);
  return std::move(writer).take();
}

}  // namespace wendle::types
