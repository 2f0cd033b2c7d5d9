// A font's ToUnicode map: what each character code of its strings stands for, read from the map's
// bfchar and bfrange sections, and how many bytes a code takes (its codespace ranges, else the
// length of the codes it maps).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace wendle::standin {

struct ToUnicodeMap {
  // Bytes per code: 1 or 2.
  std::size_t code_length = 1;
  std::map<std::uint32_t, std::u32string> characters;
};

// The map of the program text `cmap`; a map without any entry when it holds none.
ToUnicodeMap read_to_unicode_map(std::string_view cmap);

}  // namespace wendle::standin
