// The texts of decode errors: how an offending value is described, and the error forms built
// around those descriptions ("invalid type: {found}, expected {what}", ...).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/json_value.hpp"

namespace wendle::base {

// Descriptions of a found value: "null", "boolean `true`", "integer `-1`", "floating point `2.0`",
// "string \"ok\"", "sequence", "map".
std::string describe_value(const JsonValue& value);
std::string describe_bool(bool value);
std::string describe_unsigned(std::uint64_t value);
std::string describe_signed(std::int64_t value);
std::string describe_float(double value);
std::string describe_string(std::string_view value);

// A string between double quotes with quote, backslash, tab, line feed, carriage return and NUL
// written as \" \\ \t \n \r \0, other unprintable characters as \u{hex}, everything else as is.
// Only its first few hundred bytes are quoted (clip_echo): the value comes from outside.
std::string debug_quoted(std::string_view value);

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names);

std::string invalid_type_text(std::string_view found, std::string_view expected);
std::string invalid_value_text(std::string_view found, std::string_view expected);
std::string invalid_length_text(std::size_t length, std::string_view expected);
std::string missing_field_text(std::string_view key);
std::string duplicate_field_text(std::string_view key);
std::string unknown_field_text(std::string_view key, std::span<const std::string_view> keys);
std::string unknown_variant_text(std::string_view tag, std::span<const std::string_view> tags);

}  // namespace wendle::base
