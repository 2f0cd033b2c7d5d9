// A real Word file to import as a style reference: python-docx's own blank document (its styles
// part holds Word's standard styles). Empty when python-docx cannot write it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/run_tool.hpp"

namespace wendle::test {

inline std::string style_reference_docx(const std::filesystem::path& dir) {
  const auto path = dir / "style reference.docx";
  if (!run_tool("/usr/bin/python3",
                {"-c", "import sys, docx\ndocx.Document().save(sys.argv[1])\n", path.string()},
                dir / "style reference.log"))
    return {};
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace wendle::test
