#include "standin/engine/resources/image_info_method.hpp"

#include <string>

#include "base/image_signatures.hpp"
#include "kelvor/sidecar/v2/resources.pb.h"
#include "standin/engine/assets/resource_assets.hpp"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_services.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

std::uint32_t big_endian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

std::optional<ImageSize> checked(ImageSize size) {
  if (size.width == 0 || size.height == 0) return std::nullopt;
  return size;
}

// The signature, then the first chunk, which must be IHDR: width and height, 4 bytes each.
std::optional<ImageSize> png_size(std::string_view bytes) {
  if (bytes.size() < 24 || !bytes.starts_with(base::kPngSignature)) return std::nullopt;
  if (bytes.substr(12, 4) != "IHDR") return std::nullopt;
  return checked({big_endian(bytes, 16, 4), big_endian(bytes, 20, 4)});
}

// A start-of-frame marker: C0 to CF except C4 (Huffman tables), C8 (reserved), CC (arithmetic
// coding conditioning).
bool is_frame_marker(unsigned char marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments after SOI up to the first frame header; the scan data is never
// reached before it in a well-formed file.
std::optional<ImageSize> jpeg_size(std::string_view bytes) {
  if (bytes.size() < 4 || !bytes.starts_with("\xFF\xD8")) return std::nullopt;
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) != 0xFF) return std::nullopt;
    const auto marker = static_cast<unsigned char>(bytes[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length follows
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
    const std::uint32_t length = big_endian(bytes, at + 2, 2);
    if (length < 2) return std::nullopt;
    if (is_frame_marker(marker)) {
      if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
      return checked({big_endian(bytes, at + 7, 2), big_endian(bytes, at + 5, 2)});
    }
    at += 2 + length;
  }
  return std::nullopt;
}

grpc::Status image_info(const v2::AssetRequest& request, v2::ImageInfoReply& reply) {
  auto content = library_asset(AssetFolder::images, request.asset_id());
  if (!content) return content.error();
  std::string bytes((*content)->size(), '\0');
  (*content)->read(0, bytes);
  auto size = image_header_size(bytes);
  if (!size) {
    return refusal(grpc::StatusCode::INVALID_ARGUMENT, "the image header does not read",
                   "editor_image_unreadable", {}, "asset_id");
  }
  reply.set_asset_id(request.asset_id());
  reply.set_width(size->width);
  reply.set_height(size->height);
  return grpc::Status::OK;
}

}  // namespace

std::optional<ImageSize> image_header_size(std::string_view bytes) {
  if (auto size = png_size(bytes)) return size;
  return jpeg_size(bytes);
}

void add_image_info_method(MethodTable& table) {
  table.emplace(path_of<services::ResourceService>("GetImageInfo"),
                typed_method<v2::AssetRequest, v2::ImageInfoReply>(&image_info));
}

}  // namespace wendle::standin
