#include "standin/engine/reading/document_file.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "standin/engine/reading/largest_document.hpp"

namespace wendle::standin {

std::expected<std::string, DetailedRefusal> read_document_file(const std::string& path,
                                                               const std::string& request_id,
                                                               const std::string& field) {
  std::filesystem::path file(path);
  if (path.empty() || !file.is_absolute()) {
    return std::unexpected(detailed_refusal(grpc::StatusCode::INVALID_ARGUMENT,
                                            "the path is not absolute", "editor_path_invalid",
                                            request_id, field));
  }
  auto unreadable = [&] {
    return std::unexpected(detailed_refusal(grpc::StatusCode::NOT_FOUND, "the file cannot be read",
                                            "editor_file_unreadable", request_id));
  };
  std::error_code error;
  auto size = std::filesystem::file_size(file, error);
  if (error || !std::filesystem::is_regular_file(file, error)) return unreadable();
  if (size > kLargestDocumentBytes) {
    return std::unexpected(detailed_refusal(grpc::StatusCode::FAILED_PRECONDITION,
                                            "the file is too large", "editor_document_too_large",
                                            request_id));
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return unreadable();
  // Read in one piece of the size the file had, then whatever it has gained since (a file being
  // written): a character at a time, a document of megabytes took as long as reading its pages.
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (in) {
    bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (in.bad()) return unreadable();
  return bytes;
}

}  // namespace wendle::standin
