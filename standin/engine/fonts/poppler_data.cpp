/*
 * Finds CMaps and CID-to-character tables in the poppler-data folder, parses them and keeps the
 * results for later calls. A CMap request first settles the identity names, then the cache, then
 * the disk, reading any CMap that the file builds on before the file itself. Both lookups return
 * null when there is nothing to read, and both remember that null, so a failed search is not
 * repeated.
 */
#include "standin/engine/fonts/poppler_data.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace wendle::standin {
namespace {

namespace fs = std::filesystem;

// Where Debian's poppler-data puts the files poppler reads.
const fs::path kDataFolder = "/usr/share/poppler";

// Names come from the documents: only names a data file can have become part of a path.
bool is_data_name(const std::string& name) {
  // With neither dots nor slashes allowed, a name such as "../x" is refused and cannot lead out of
  // the data folder.
  return !name.empty() && name.size() <= 64 && std::ranges::all_of(name, [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '+';
  });
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The CMap file `name`: in the collection's folder, else in any collection's.
fs::path cmap_file(const std::string& name, const std::string& collection) {
  const fs::path folder = kDataFolder / "cMap";
  std::error_code error;
  if (is_data_name(collection) && fs::is_regular_file(folder / collection / name, error)) {
    return folder / collection / name;
  }
  // Directory order is unspecified, so the folders are sorted to make the same one win on each run
  // when several hold the name.
  std::vector<fs::path> collections;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    collections.push_back(it->path());
  }
  std::ranges::sort(collections);
  for (const auto& other : collections) {
    if (fs::is_regular_file(other / name, error)) return other / name;
  }
  return {};
}

// CMaps name one another with usecmap; a chain longer than this is a loop.
constexpr int kDeepestChain = 8;

}  // namespace

std::shared_ptr<const CidCMap> PopplerData::cmap(const std::string& name,
                                                 const std::string& collection) {
  return read_cmap(name, collection, 0);
}

std::shared_ptr<const CidCMap> PopplerData::read_cmap(const std::string& name,
                                                      const std::string& collection, int depth) {
  if (name == "Identity-H" || name == "Identity-V") return CidCMap::identity(name.back() == 'V');
  // Depths 0 to 8 are read; at depth 9 the null returned ends a looping chain, and the CMap above
  // it is read without a parent.
  if (!is_data_name(name) || depth > kDeepestChain) return nullptr;
  if (auto known = cmaps_.find(name); known != cmaps_.end()) return known->second;
  const fs::path file = cmap_file(name, collection);
  std::shared_ptr<const CidCMap> read;
  if (!file.empty()) {
    const std::string text = file_text(file);
    const std::string used = CidCMap::used_cmap(text);
    read = CidCMap::read(text, used.empty() ? nullptr : read_cmap(used, collection, depth + 1));
  }
  cmaps_.emplace(name, read);
  return read;
}

std::shared_ptr<const std::vector<char32_t>> PopplerData::cid_characters(
    const std::string& collection) {
  if (!is_data_name(collection)) return nullptr;
  if (auto known = collections_.find(collection); known != collections_.end()) {
    return known->second;
  }
  std::shared_ptr<std::vector<char32_t>> read;
  const std::string text = file_text(kDataFolder / "cidToUnicode" / collection);
  if (!text.empty()) {
    read = std::make_shared<std::vector<char32_t>>();
    // One line a CID, from 0: the character's hexadecimal code point.
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      // Stays 0 when the line has no leading hexadecimal digits or its number overflows, and 0
      // marks a CID without a character. The entry is pushed all the same, since the position in
      // the vector is the CID: "4e00" on the third line makes entry 2 U+4E00.
      std::uint32_t value = 0;
      std::from_chars(text.data() + at, text.data() + end, value, 16);
      read->push_back(value <= 0x10FFFF ? value : 0);
      at = end + 1;
    }
  }
  collections_.emplace(collection, read);
  return read;
}

}  // namespace wendle::standin
