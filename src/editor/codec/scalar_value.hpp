// One scalar JSON value as the codec produces it for a field, held without a value tree: a reply's
// values are checked against their field's allowed literals and then written, and building a tree
// node for each of them (a heap string for every text) only to compare it would cost more than
// the writing.
#pragma once

#include <cstdint>
#include <string_view>

namespace wendle::editor::codec {

struct ScalarValue {
  enum class Kind : std::uint8_t { boolean, unsigned_integer, negative_integer, floating, string };

  Kind kind = Kind::boolean;
  bool boolean = false;
  std::uint64_t unsigned_integer = 0;
  std::int64_t negative_integer = 0;  // below zero
  double floating = 0;
  std::string_view string;  // borrowed from the struct being written
};

}  // namespace wendle::editor::codec
