#include "standin/engine/conversion/zip_package.hpp"

#include <zip.h>

#include <memory>

namespace wendle::standin {
namespace {

// 1 January 2000, 00:00 UTC.
constexpr time_t kPartTime = 946'684'800;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct SourceFreer {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFreer>;

// The bytes a source written to holds once its archive is closed.
std::optional<std::string> source_bytes(zip_source_t* source) {
  if (zip_source_open(source) < 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const zip_int64_t read = zip_source_read(source, buffer, sizeof buffer);
    if (read < 0) {
      zip_source_close(source);
      return std::nullopt;
    }
    if (read == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(read));
  }
  zip_source_close(source);
  return bytes;
}

}  // namespace

std::optional<std::string> zip_package(const std::vector<PackagePart>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  // The archive is written into a memory source: it stays alive (kept) after the archive closes.
  Source target(zip_source_buffer_create(nullptr, 0, 0, &error));
  zip_error_fini(&error);
  if (!target) return std::nullopt;
  zip_source_keep(target.get());
  zip_error_init(&error);
  zip_t* archive = zip_open_from_source(target.get(), ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (!archive) return std::nullopt;
  for (const PackagePart& part : parts) {
    // libzip reads the part's bytes when the archive is closed; they live in `parts` until then.
    zip_source_t* content = zip_source_buffer(archive, part.bytes.data(), part.bytes.size(), 0);
    if (!content) {
      zip_discard(archive);
      return std::nullopt;
    }
    const zip_int64_t index =
        zip_file_add(archive, part.name.c_str(), content, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(content);
      zip_discard(archive);
      return std::nullopt;
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    // One fixed time for every part: the same document always packs to the same bytes.
    zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), kPartTime, 0);
  }
  if (zip_close(archive) < 0) {
    zip_discard(archive);
    return std::nullopt;
  }
  return source_bytes(target.get());
}

std::optional<std::string> package_part(std::string_view package, std::string_view name) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(package.data(), package.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    return std::nullopt;
  }
  Archive archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  zip_error_fini(&error);
  if (!archive) {
    zip_source_free(source);
    return std::nullopt;
  }
  const std::string wanted{name};
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(archive.get(), wanted.c_str(), 0, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE))
    return std::nullopt;
  zip_file_t* file = zip_fopen(archive.get(), wanted.c_str(), 0);
  if (!file) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(stat.size), '\0');
  const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
  zip_fclose(file);
  if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) return std::nullopt;
  return bytes;
}

}  // namespace wendle::standin
