// compress_assets: prepares the web assets that the program carries.
//
//   compress_assets compress <input file> <output file>
//       writes the input Brotli-compressed (best quality), for wendle_embed_bytes to embed;
//   compress_assets table <output .cpp> <header> <asset type> <qualified function> (<name>
//   <file>)...
//       writes the asset table: `std::span<const <asset type>> <function>() noexcept` listing,
//       sorted by name, each served name with its MIME type, its uncompressed size and the
//       function `<function>_bytes_<i>` (i = the pair's position on the command line) that
//       wendle_embed_bytes defines over its compressed bytes.
//
// Outputs are written to a temporary file and renamed, so an interrupted build never leaves a
// truncated file behind.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/write_file_atomically.hpp"

namespace {

using wendle::tools::write_file_atomically;

bool read_file(const std::filesystem::path& path, std::string& bytes) {
  std::ifstream in{path, std::ios::binary};
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{});
  return !in.bad();
}

int compress(const std::filesystem::path& input, const std::filesystem::path& output) {
  std::string bytes;
  if (!read_file(input, bytes)) {
    std::fprintf(stderr, "compress_assets: cannot read %s\n", input.string().c_str());
    return 1;
  }
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = bytes.size() + 1024;  // the bound is not defined for tiny or empty inputs
  std::string compressed(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                             &size, reinterpret_cast<std::uint8_t*>(compressed.data()))) {
    std::fprintf(stderr, "compress_assets: cannot compress %s\n", input.string().c_str());
    return 1;
  }
  compressed.resize(size);
  if (!write_file_atomically(output, compressed)) {
    std::fprintf(stderr, "compress_assets: cannot write %s\n", output.string().c_str());
    return 1;
  }
  return 0;
}

std::string_view mime_type_of(std::string_view name) {
  struct Kind {
    std::string_view extension;
    std::string_view mime;
  };
  static constexpr Kind kinds[] = {
      {".html", "text/html"},        {".htm", "text/html"},
      {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},          {".json", "application/json"},
      {".map", "application/json"},  {".svg", "image/svg+xml"},
      {".png", "image/png"},         {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},       {".gif", "image/gif"},
      {".webp", "image/webp"},       {".ico", "image/x-icon"},
      {".wasm", "application/wasm"}, {".woff", "font/woff"},
      {".woff2", "font/woff2"},      {".ttf", "font/ttf"},
      {".otf", "font/otf"},          {".pfb", "application/x-font-type1"},
      {".txt", "text/plain"},        {".xml", "application/xml"},
  };
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  for (const auto& kind : kinds) {
    if (lower.ends_with(kind.extension)) return kind.mime;
  }
  return "application/octet-stream";  // also the packed CMaps (.bcmap)
}

// A served name is a relative path of plain components.
bool valid_served_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return name.find_first_of("\"\\\n\r") == std::string_view::npos;
}

struct Entry {
  std::string name;
  std::string mime;
  std::size_t size = 0;
  std::size_t index = 0;
};

int table(const std::filesystem::path& output, std::string_view header, std::string_view type,
          std::string_view function, const std::vector<std::string_view>& pairs) {
  if (pairs.size() % 2 != 0) {
    std::fprintf(stderr, "compress_assets: assets come in pairs of served name and file\n");
    return 2;
  }
  std::vector<Entry> entries;
  std::set<std::string, std::less<>> names;
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    const std::string name(pairs[i]);
    if (!valid_served_name(name) || !names.insert(name).second) {
      std::fprintf(stderr, "compress_assets: bad or repeated served name '%s'\n", name.c_str());
      return 2;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(std::filesystem::path(pairs[i + 1]), error);
    if (error) {
      std::fprintf(stderr, "compress_assets: cannot read %s\n", std::string(pairs[i + 1]).c_str());
      return 1;
    }
    entries.push_back(
        Entry{name, std::string(mime_type_of(name)), static_cast<std::size_t>(size), i / 2});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });

  const auto split = function.rfind("::");
  const std::string_view enclosing =
      split == std::string_view::npos ? std::string_view{} : function.substr(0, split);
  const std::string_view name =
      split == std::string_view::npos ? function : function.substr(split + 2);

  std::string text =
      "// Generated by compress_assets. Do not edit.\n#include <span>\n#include <string_view>\n\n";
  text += "#include \"" + std::string(header) + "\"\n\n";
  if (!enclosing.empty()) text += "namespace " + std::string(enclosing) + " {\n\n";
  for (const auto& entry : entries) {
    text += "std::string_view " + std::string(name) + "_bytes_" + std::to_string(entry.index) +
            "() noexcept;\n";
  }
  text += "\nstd::span<const " + std::string(type) + "> " + std::string(name) + "() noexcept {\n";
  if (entries.empty()) {
    text += "  return {};\n}\n";
  } else {
    text += "  static constexpr " + std::string(type) + " table[] = {\n";
    for (const auto& entry : entries) {
      text += "      {\"" + entry.name + "\", \"" + entry.mime + "\", " +
              std::to_string(entry.size) + "u, &" + std::string(name) + "_bytes_" +
              std::to_string(entry.index) + "},\n";
    }
    text += "  };\n  return table;\n}\n";
  }
  if (!enclosing.empty()) text += "\n}  // namespace " + std::string(enclosing) + "\n";
  if (!write_file_atomically(output, text)) {
    std::fprintf(stderr, "compress_assets: cannot write %s\n", output.string().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "compress") return compress(args[1], args[2]);
  if (args.size() >= 5 && args[0] == "table") {
    return table(args[1], args[2], args[3], args[4],
                 std::vector<std::string_view>(args.begin() + 5, args.end()));
  }
  std::fprintf(stderr,
               "usage: compress_assets compress <input> <output>\n"
               "       compress_assets table <output.cpp> <header> <asset type> <function> (<name> "
               "<file>)...\n");
  return 2;
}
