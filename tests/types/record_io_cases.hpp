// Reading and writing request records in tests through their compiled operations (RecordIo), as
// the commands do: the outcome of a JSON text, the text written back, and the outcome of reading
// the record straight from JSON text (where duplicates and positions show).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/json_record.hpp"
#include "record_cases.hpp"
#include "types/record_io.hpp"

namespace wendle::types::testing {

// A JSON text and what reading it gives ("ok" or the failure's message), or the text written
// back. Strings, so that a case may be built from pieces.
struct IoCase {
  std::string json;
  std::string outcome;
};

// "ok" or the failure's message, the text read into a value tree first as the bridge does.
template <class R>
std::string io_outcome(std::string_view text) {
  auto record = RecordIo<R>::from_value(json(text));
  return record ? "ok" : record.error().display();
}

// The text written back from `text`, after checking that it reads back as the same record; the
// failure's message when `text` does not read.
template <class R>
std::string io_rewritten(std::string_view text) {
  auto record = RecordIo<R>::from_value(json(text));
  if (!record) return record.error().display();
  std::string written = RecordIo<R>::to_text(*record);
  auto back = RecordIo<R>::from_value(json(written));
  EXPECT_TRUE(back && *back == *record) << written;
  return written;
}

// "ok" or the failure's message with its position, the record read from the text itself.
template <class R>
std::string text_outcome(std::string_view text) {
  auto record = base::decode_from_text<R>(text);
  return record ? "ok" : record.error().display();
}

template <class R>
void expect_io_outcomes(std::initializer_list<IoCase> cases) {
  for (const auto& [text, expected] : cases) EXPECT_EQ(io_outcome<R>(text), expected) << text;
}

template <class R>
void expect_io_written(std::initializer_list<IoCase> cases) {
  for (const auto& [text, written] : cases) EXPECT_EQ(io_rewritten<R>(text), written) << text;
}

template <class R>
void expect_text_outcomes(std::initializer_list<IoCase> cases) {
  for (const auto& [text, expected] : cases) EXPECT_EQ(text_outcome<R>(text), expected) << text;
}

}  // namespace wendle::types::testing
