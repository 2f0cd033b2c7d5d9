// The record operations the rest of the program calls on a request record, compiled once in the
// types library instead of in every file that names the record (the record engine is all
// templates). A record family's header declares `extern template struct RecordIo<R>;` and its
// source file instantiates it.
//
// RecordIo<R> is also the argument codec of a command row that takes R: the row reads the
// payload member with from_value.
#pragma once

#include <string>

#include "base/json_record.hpp"

namespace wendle::types {

template <base::JsonRecordType Record>
struct RecordIo {
  using value_type = Record;
  // Object form for an object, array form for an array; any other value is an invalid type
  // expecting "struct {Record}".
  [[nodiscard]] static base::JsonResult<Record> from_value(const base::JsonValue& value);
  // Compact text, members in declaration order.
  static std::string to_text(const Record& record);
  // A value tree, keys in byte order.
  static base::JsonValue to_value(const Record& record);
};

template <base::JsonRecordType Record>
base::JsonResult<Record> RecordIo<Record>::from_value(const base::JsonValue& value) {
  return base::decode_from_value<Record>(value);
}

template <base::JsonRecordType Record>
std::string RecordIo<Record>::to_text(const Record& record) {
  return base::encode_to_text(record);
}

template <base::JsonRecordType Record>
base::JsonValue RecordIo<Record>::to_value(const Record& record) {
  return base::encode_to_value(record);
}

}  // namespace wendle::types
