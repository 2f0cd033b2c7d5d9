// Test helpers that look at what a folder holds: a file's whole contents and the names beside it,
// for the tests of code that writes, replaces and publishes files.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wendle::test {

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string file_contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The names of the entries of `folder`, sorted, so that a test sees any stray temporary file.
inline std::vector<std::string> sorted_names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

}  // namespace wendle::test
