/*
 * Turns schema names into the spellings that generated C++ needs: identifiers that do not clash,
 * names for error paths, and string literals. The schema model builder calls the naming functions
 * while it fills in messages, fields and oneofs, and stores the results. The two functions that
 * make identifiers look a name up in fixed tables and append an underscore on a hit. Nothing here
 * keeps state between calls, so equal input gives equal output in any order of calls.
 */
#include "names.hpp"

#include <cctype>
#include <cstdio>

namespace wendle::protogen {
namespace {

// The last four entries, final, override, import and module, are special only in certain contexts
// in C++, yet a schema name equal to one of them gets the underscore too.
constexpr std::string_view kCppKeywords[] = {"alignas",       "alignof",     "and",
                                             "and_eq",        "asm",         "auto",
                                             "bitand",        "bitor",       "bool",
                                             "break",         "case",        "catch",
                                             "char",          "char8_t",     "char16_t",
                                             "char32_t",      "class",       "compl",
                                             "concept",       "const",       "consteval",
                                             "constexpr",     "constinit",   "const_cast",
                                             "continue",      "co_await",    "co_return",
                                             "co_yield",      "decltype",    "default",
                                             "delete",        "do",          "double",
                                             "dynamic_cast",  "else",        "enum",
                                             "explicit",      "export",      "extern",
                                             "false",         "float",       "for",
                                             "friend",        "goto",        "if",
                                             "inline",        "int",         "long",
                                             "mutable",       "namespace",   "new",
                                             "noexcept",      "not",         "not_eq",
                                             "nullptr",       "operator",    "or",
                                             "or_eq",         "private",     "protected",
                                             "public",        "register",    "reinterpret_cast",
                                             "requires",      "return",      "short",
                                             "signed",        "sizeof",      "static",
                                             "static_assert", "static_cast", "struct",
                                             "switch",        "template",    "this",
                                             "thread_local",  "throw",       "true",
                                             "try",           "typedef",     "typeid",
                                             "typename",      "union",       "unsigned",
                                             "using",         "virtual",     "void",
                                             "volatile",      "wchar_t",     "while",
                                             "xor",           "xor_eq",      "final",
                                             "override",      "import",      "module"};

// Names the generated message structs declare themselves.
constexpr std::string_view kMessageMembers[] = {
    "type_name",      "encoded_size", "write_fields", "write_fields_before", "encode_to_bytes",
    "encode_checked", "decode",       "read_field",   "read_embedded",       "operator"};

// Names a oneof union has from std::variant or declares itself.
constexpr std::string_view kUnionMembers[] = {"Variant",
                                              "index",
                                              "emplace",
                                              "swap",
                                              "valueless_by_exception",
                                              "encoded_size",
                                              "write_branch",
                                              "write_branch_before",
                                              "read_branch",
                                              "union_name",
                                              "npos"};

// N is deduced from the array, so a table can grow without a count to update. The match is on the
// whole name and its case: "delete" is found, "Delete" and "delete_x" are not.
template <std::size_t N>
bool contains(const std::string_view (&names)[N], std::string_view name) {
  for (const auto candidate : names) {
    if (candidate == name) return true;
  }
  return false;
}

}  // namespace

// One pass with a pending flag: "quad_tuple" gives "QuadTuple", and "a__1b" gives "A1b", since a
// digit uses up the flag unchanged.
std::string upper_camel(std::string_view name) {
  std::string out;
  bool raise = false;
  for (const char c : name) {
    if (c == '_') {
      raise = true;
      continue;
    }
    // std::toupper needs a value that fits unsigned char, so a char that may be negative is cast
    // first.
    out += raise ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    raise = false;
  }
  // The first letter is raised even with no underscore before it; the check keeps out[0] off an
  // empty result, as for "" or "_".
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

std::string path_field_name(std::string_view name) {
  if (name == "type") return "r#type";
  return std::string{name};
}

std::string member_name(std::string_view name) {
  std::string out{name};
  // A name found in both tables, such as "operator", still gets a single underscore.
  if (contains(kCppKeywords, name) || contains(kMessageMembers, name)) out += '_';
  return out;
}

std::string branch_name(std::string_view name) {
  std::string out{name};
  // The table differs from the one for members: "index" becomes "index_" here but stays "index" as
  // a struct member.
  if (contains(kCppKeywords, name) || contains(kUnionMembers, name)) out += '_';
  return out;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a byte such as 0xC3 would be negative, pass the test for control
    // characters and print as a long octal number; as unsigned it gives \303.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      // An octal escape ends after three digits, so a newline followed by "7" becomes \0127 and
      // still reads as two characters; a hex escape would take in following hex digits. The
      // longest result is four characters and the terminator, which fits the buffer.
      std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace wendle::protogen
