/*
 * Turns an image stream into picture bytes along one of two paths. A JPEG in a plain grey or RGB
 * space is copied without decoding; other images have their colour space resolved, their samples
 * unpacked and converted pixel by pixel to 8-bit channels, and the result handed to libpng. Each
 * step answers with an empty optional when it meets something it does not handle, and that ends
 * the conversion, except for the soft mask, whose failure only leaves the picture opaque. The size
 * checks on the samples must come before the pixel loops, which read rows without checking bounds.
 */
#include "standin/engine/conversion/pdf_image.hpp"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <qpdf/Buffer.hh>
#include <vector>

namespace wendle::standin {
namespace {

// Beyond this many pixels an image is not decoded: its samples alone would take hundreds of
// megabytes.
constexpr long long kLargestPixelCount = 40'000'000;

// An indexed image has one sample a pixel, like grey, but that sample picks a palette entry, so it
// must not be scaled to 0..255.
enum class ColourKind { grey, rgb, cmyk, indexed };

struct ColourSpace {
  ColourKind kind = ColourKind::grey;
  // Indexed colour: the base space's components and the palette, as RGB.
  int highest_index = 0;
  // Three bytes an entry whatever the base space, so entry i starts at byte 3 * i; empty for the
  // other kinds.
  std::vector<std::uint8_t> palette;
};

int components_of(ColourKind kind) {
  switch (kind) {
    case ColourKind::rgb:
      return 3;
    case ColourKind::cmyk:
      return 4;
    default:
      return 1;
  }
}

// A palette may be written as a string or as a stream, whose general-purpose filters are undone
// here; an object of another type gives no bytes.
std::string stream_or_string(QPDFObjectHandle object) {
  if (object.isString()) return object.getStringValue();
  if (object.isStream()) {
    auto data = object.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  }
  return {};
}

// Resolves a space whose samples are colour values in themselves. Indexed spaces give none here,
// which lets colour_space_of use this function for the base of a palette too.
std::optional<ColourKind> direct_kind(QPDFObjectHandle space) {
  if (space.isName()) {
    const std::string name = space.getName();
    if (name == "/DeviceGray" || name == "/G" || name == "/CalGray") return ColourKind::grey;
    if (name == "/DeviceRGB" || name == "/RGB" || name == "/CalRGB") return ColourKind::rgb;
    if (name == "/DeviceCMYK" || name == "/CMYK") return ColourKind::cmyk;
    return std::nullopt;
  }
  if (!space.isArray() || space.getArrayNItems() < 1 || !space.getArrayItem(0).isName())
    return std::nullopt;
  const std::string family = space.getArrayItem(0).getName();
  if (family == "/CalGray") return ColourKind::grey;
  if (family == "/CalRGB" || family == "/Lab")
    return family == "/Lab" ? std::nullopt : std::optional(ColourKind::rgb);
  // The profile itself is not applied: its component count alone picks the kind, so /N 3 is
  // treated as plain RGB. /Alternate is consulted only when /N is not an integer; an integer other
  // than 1, 3 or 4 gives none.
  if (family == "/ICCBased" && space.getArrayNItems() > 1) {
    auto profile = space.getArrayItem(1);
    auto n = profile.isStream() ? profile.getDict().getKey("/N") : QPDFObjectHandle::newNull();
    if (n.isInteger()) {
      switch (n.getIntValue()) {
        case 1:
          return ColourKind::grey;
        case 3:
          return ColourKind::rgb;
        case 4:
          return ColourKind::cmyk;
        default:
          return std::nullopt;
      }
    }
    auto alternate =
        profile.isStream() ? profile.getDict().getKey("/Alternate") : QPDFObjectHandle::newNull();
    return direct_kind(alternate);
  }
  return std::nullopt;
}

// Each ink is taken off white, then darkened by black. For (0, 128, 255, 51), k is 204 and the
// result is (204, 101, 0), the division rounding down.
void cmyk_to_rgb(const std::uint8_t* cmyk, std::uint8_t* rgb) {
  const int k = 255 - cmyk[3];
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<std::uint8_t>((255 - cmyk[i]) * k / 255);
}

std::optional<ColourSpace> colour_space_of(QPDFObjectHandle space) {
  if (auto kind = direct_kind(space)) return ColourSpace{*kind, 0, {}};
  if (!space.isArray() || space.getArrayNItems() < 4 || !space.getArrayItem(0).isName())
    return std::nullopt;
  const std::string family = space.getArrayItem(0).getName();
  if (family != "/Indexed" && family != "/I") return std::nullopt;
  // The base has to be a direct kind, so a palette over another palette is refused, and an entry
  // has at most the four components that fit in `entry`.
  auto base = direct_kind(space.getArrayItem(1));
  auto highest = space.getArrayItem(2);
  if (!base || !highest.isInteger()) return std::nullopt;
  ColourSpace out{ColourKind::indexed, static_cast<int>(highest.getIntValue()), {}};
  const std::string lookup = stream_or_string(space.getArrayItem(3));
  const int components = components_of(*base);
  // The highest index is itself an entry, hence `<=`. A lookup that is too short is filled with
  // zeros: with an RGB base, highest index 1 and 4 bytes, entry 1 is byte 3 followed by two zeros.
  for (int index = 0; index <= out.highest_index; ++index) {
    std::uint8_t entry[4] = {0, 0, 0, 0};
    for (int c = 0; c < components; ++c) {
      const std::size_t at = static_cast<std::size_t>(index * components + c);
      entry[c] = at < lookup.size() ? static_cast<std::uint8_t>(lookup[at]) : 0;
    }
    std::uint8_t rgb[3];
    if (*base == ColourKind::grey) {
      rgb[0] = rgb[1] = rgb[2] = entry[0];
    } else if (*base == ColourKind::cmyk) {
      cmyk_to_rgb(entry, rgb);
    } else {
      std::copy(entry, entry + 3, rgb);
    }
    out.palette.insert(out.palette.end(), rgb, rgb + 3);
  }
  return out;
}

// Sample `index` of a row packed at `bits` a sample, scaled to 0..255 (an index is not scaled).
int sample_at(const std::uint8_t* row, std::size_t index, int bits, bool scale) {
  if (bits == 8) return row[index];
  // PDF stores 16-bit samples high byte first, so this keeps the high byte and drops the low one.
  if (bits == 16) return row[index * 2];
  const std::size_t bit = index * static_cast<std::size_t>(bits);
  // Samples are packed from the high bit down. At 2 bits, sample 5 starts at bit 10: byte 1,
  // shifted right by 8 - 2 - 2 = 4 and masked with 3. Scaled, a value of 2 becomes 2 * 255 / 3 =
  // 170.
  const int value = (row[bit / 8] >> (8 - bits - static_cast<int>(bit % 8))) & ((1 << bits) - 1);
  return scale ? value * 255 / ((1 << bits) - 1) : value;
}

struct Decoded {
  int width = 0;
  int height = 0;
  int bits = 8;
  std::string samples;
};

// Shared by images and their soft masks. The dimensions and the sample width are checked before
// the stream is decoded, so an oversized image is refused without unpacking it. The length of the
// data is left for the caller to check, since it depends on the number of components.
std::optional<Decoded> decoded_samples(QPDFObjectHandle image) {
  auto dict = image.getDict();
  auto width = dict.getKey("/Width");
  auto height = dict.getKey("/Height");
  if (!width.isInteger() || !height.isInteger() || width.getIntValue() <= 0 ||
      height.getIntValue() <= 0 || width.getIntValue() * height.getIntValue() > kLargestPixelCount)
    return std::nullopt;
  Decoded out;
  out.width = static_cast<int>(width.getIntValue());
  out.height = static_cast<int>(height.getIntValue());
  auto bits = dict.getKey("/BitsPerComponent");
  // A missing entry counts as 1 bit, which suits stencils, as they may omit it.
  out.bits = bits.isInteger() ? static_cast<int>(bits.getIntValue()) : 1;
  if (out.bits != 1 && out.bits != 2 && out.bits != 4 && out.bits != 8 && out.bits != 16)
    return std::nullopt;
  std::shared_ptr<Buffer> data;
  // Caught here rather than left to picture_of_image, so that a soft mask that cannot be decoded
  // costs only the transparency and not the whole picture.
  try {
    data = image.getStreamData(qpdf_dl_all);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  out.samples.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  return out;
}

// The image's alpha from its soft mask, one byte a pixel at the image's size (nearest sample
// when the mask has another size); empty without one.
std::string soft_mask_alpha(QPDFObjectHandle image, int width, int height) {
  auto mask = image.getDict().getKey("/SMask");
  if (!mask.isStream()) return {};
  auto decoded = decoded_samples(mask);
  if (!decoded) return {};
  // Rows start on a whole byte, so the bit count is rounded up: 10 samples of 1 bit take 2 bytes.
  const std::size_t row_bytes = (static_cast<std::size_t>(decoded->width) * decoded->bits + 7) / 8;
  if (decoded->samples.size() < row_bytes * static_cast<std::size_t>(decoded->height)) return {};
  std::string alpha(static_cast<std::size_t>(width) * height, '\0');
  for (int y = 0; y < height; ++y) {
    // Scales the row number down or up to the mask's height, rounding down so that it stays below
    // it: for a mask 2 rows high and an image of 5, rows 0 to 2 read mask row 0 and rows 3 and 4
    // read row 1.
    const int my = y * decoded->height / height;
    const auto* row = reinterpret_cast<const std::uint8_t*>(decoded->samples.data()) +
                      static_cast<std::size_t>(my) * row_bytes;
    for (int x = 0; x < width; ++x) {
      const int mx = x * decoded->width / width;
      alpha[static_cast<std::size_t>(y) * width + x] =
          static_cast<char>(sample_at(row, static_cast<std::size_t>(mx), decoded->bits, true));
    }
  }
  return alpha;
}

// `pixels` must hold width * height pixels in the layout `format` names, with no padding between
// rows: the row stride of 0 tells libpng so.
std::optional<std::string> png_bytes(const std::string& pixels, int width, int height,
                                     png_uint_32 format) {
  png_image picture{};
  picture.version = PNG_IMAGE_VERSION;
  picture.width = static_cast<png_uint_32>(width);
  picture.height = static_cast<png_uint_32>(height);
  picture.format = format;
  png_alloc_size_t size = 0;
  // With no buffer, libpng only reports the size needed; the second call writes into a string of
  // that size.
  if (!png_image_write_to_memory(&picture, nullptr, &size, 0, pixels.data(), 0, nullptr))
    return std::nullopt;
  std::string png(size, '\0');
  if (!png_image_write_to_memory(&picture, png.data(), &size, 0, pixels.data(), 0, nullptr))
    return std::nullopt;
  png.resize(size);
  return png;
}

std::optional<PictureFile> png_of_image(QPDFObjectHandle image) {
  auto dict = image.getDict();
  const bool stencil =
      dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue();
  // A stencil carries no colour space of its own, so it gets grey, which also gives the one
  // component a pixel that the row size below relies on.
  std::optional<ColourSpace> space =
      stencil ? ColourSpace{ColourKind::grey, 0, {}} : colour_space_of(dict.getKey("/ColorSpace"));
  if (!space) return std::nullopt;
  auto decoded = decoded_samples(image);
  if (!decoded || (stencil && decoded->bits != 1)) return std::nullopt;
  const int width = decoded->width;
  const int height = decoded->height;
  const int components = space->kind == ColourKind::indexed ? 1 : components_of(space->kind);
  const std::size_t row_bytes =
      (static_cast<std::size_t>(width) * components * decoded->bits + 7) / 8;
  // The loops below read every row in full, so data that falls short is refused; surplus bytes are
  // ignored.
  if (decoded->samples.size() < row_bytes * static_cast<std::size_t>(height)) return std::nullopt;
  // A Decode array of [1 0] inverts grey and stencil samples.
  auto decode = dict.getKey("/Decode");
  const bool inverted = decode.isArray() && decode.getArrayNItems() >= 2 &&
                        decode.getArrayItem(0).isNumber() &&
                        decode.getArrayItem(0).getNumericValue() > 0.5;
  const std::string alpha = stencil ? std::string() : soft_mask_alpha(image, width, height);
  const bool grey = space->kind == ColourKind::grey;
  // One channel for grey and stencils, three for the rest, and one more for alpha: a stencil has
  // 2, an RGB image with a soft mask 4.
  const int out_channels = (grey ? 1 : 3) + (stencil || !alpha.empty() ? 1 : 0);
  std::string pixels(static_cast<std::size_t>(width) * height * out_channels, '\0');
  // `out` only moves forward, so each branch below must write exactly `out_channels` bytes a
  // pixel, the alpha last, or all later pixels shift.
  auto* out = reinterpret_cast<std::uint8_t*>(pixels.data());
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint8_t*>(decoded->samples.data()) +
                      static_cast<std::size_t>(y) * row_bytes;
    for (int x = 0; x < width; ++x) {
      const std::size_t first = static_cast<std::size_t>(x) * components;
      if (stencil) {
        // A stencil paints black where its sample is 0 (1 with the inverted Decode).
        const bool paints = (sample_at(row, first, 1, false) == 0) != inverted;
        *out++ = 0;
        *out++ = paints ? 255 : 0;
        continue;
      }
      if (space->kind == ColourKind::indexed) {
        // An index past the palette's end takes its last entry: with highest index 2, a 2-bit
        // sample of 3 reads entry 2.
        const int index =
            std::min(sample_at(row, first, decoded->bits, false), space->highest_index);
        const std::uint8_t* rgb = &space->palette[static_cast<std::size_t>(index) * 3];
        out = std::copy(rgb, rgb + 3, out);
      } else if (space->kind == ColourKind::cmyk) {
        std::uint8_t cmyk[4];
        for (int c = 0; c < 4; ++c)
          cmyk[c] = static_cast<std::uint8_t>(sample_at(row, first + c, decoded->bits, true));
        cmyk_to_rgb(cmyk, out);
        out += 3;
      } else {
        // Only grey and RGB get here, with one or three components, already in the order of the
        // output.
        for (int c = 0; c < components; ++c) {
          const int value = sample_at(row, first + c, decoded->bits, true);
          *out++ = static_cast<std::uint8_t>(grey && inverted ? 255 - value : value);
        }
      }
      if (!alpha.empty())
        *out++ = static_cast<std::uint8_t>(alpha[static_cast<std::size_t>(y) * width + x]);
    }
  }
  // Has to agree with `out_channels`, from which the buffer was sized, as libpng works out the row
  // length from the format.
  const png_uint_32 format = grey || stencil
                                 ? (out_channels == 2 ? PNG_FORMAT_GA : PNG_FORMAT_GRAY)
                                 : (out_channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB);
  auto png = png_bytes(pixels, width, height, format);
  if (!png) return std::nullopt;
  return PictureFile{std::move(*png), "png", width, height};
}

// Whether the stream's only filter is DCTDecode: its bytes are then a JPEG file as they stand.
bool stored_as_jpeg(QPDFObjectHandle dict) {
  // A filter array of one name means the same as the name alone. With a second filter, the stored
  // bytes are not yet a JPEG, so such a stream is decoded instead.
  auto filter = dict.getKey("/Filter");
  if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
  return filter.isNameAndEquals("/DCTDecode") || filter.isNameAndEquals("/DCT");
}

}  // namespace

std::optional<PictureFile> picture_of_image(QPDFObjectHandle image) {
  if (!image.isStream()) return std::nullopt;
  try {
    auto dict = image.getDict();
    auto width = dict.getKey("/Width");
    auto height = dict.getKey("/Height");
    if (!width.isInteger() || !height.isInteger()) return std::nullopt;
    // A JPEG with a soft mask loses its transparency: Word draws it as it is stored.
    auto space = direct_kind(dict.getKey("/ColorSpace"));
    // CMYK JPEGs and those in a space direct_kind does not resolve, such as an indexed one, go on
    // to png_of_image. The raw bytes are taken because decoding would yield samples instead of a
    // JPEG file; the pixel limit does not apply on this path.
    if (stored_as_jpeg(dict) && space && *space != ColourKind::cmyk) {
      auto raw = image.getRawStreamData();
      return PictureFile{
          std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()), "jpeg",
          static_cast<int>(width.getIntValue()), static_cast<int>(height.getIntValue())};
    }
    return png_of_image(image);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace wendle::standin
