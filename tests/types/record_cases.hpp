// Reading request records from value trees in tests: the outcome of one JSON text as a record,
// and the round trip through the record's written text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json_record.hpp"
#include "base/json_text_reader.hpp"

namespace wendle::types::testing {

// A JSON text and what reading it as a record gives: "ok" or the failure's message.
struct RecordCase {
  const char* json;
  const char* outcome;
};

inline base::JsonValue json(std::string_view text) {
  auto value = base::parse_json_value(text);
  EXPECT_TRUE(value) << "test JSON: " << text;
  return value ? *value : base::JsonValue();
}

// Reads `text` into a value tree first, as the command bridge does, then the record from it.
template <class R>
std::string outcome(std::string_view text) {
  auto record = base::decode_from_value<R>(json(text));
  return record ? "ok" : record.error().display();
}

template <class R>
void expect_outcomes(std::initializer_list<RecordCase> cases) {
  for (const auto& c : cases) EXPECT_EQ(outcome<R>(c.json), c.outcome) << c.json;
}

template <class R>
R decoded(std::string_view text) {
  auto record = base::decode_from_value<R>(json(text));
  EXPECT_TRUE(record) << text << ": " << (record ? "" : record.error().display());
  return record ? *record : R{};
}

// The record written as text reads back as the same record.
template <class R>
void expect_text_round_trip(const R& record) {
  const std::string text = base::encode_to_text(record);
  auto back = base::decode_from_value<R>(json(text));
  ASSERT_TRUE(back) << text << ": " << back.error().display();
  EXPECT_TRUE(*back == record) << text;
}

}  // namespace wendle::types::testing
