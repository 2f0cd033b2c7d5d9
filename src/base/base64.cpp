/*
 * Converts between bytes and padded Base64 text. Encoding packs three bytes into a 24-bit group
 * and cuts it into four 6-bit indexes; decoding reverses this through a lookup table built at
 * compile time from the same alphabet, so the two directions cannot disagree.
 */
#include "base/base64.hpp"

#include <array>

namespace wendle::base {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Lies outside the real values 0 to 63, so it cannot be mistaken for one.
constexpr std::uint8_t kNotBase64 = 0xff;

constexpr std::array<std::uint8_t, 256> make_decode_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kNotBase64);
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}

constexpr auto kDecodeTable = make_decode_table();

auto invalid() { return fail(kBase64Invalid); }

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string text;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group =
        (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    text += kAlphabet[(group >> 18) & 0x3f];
    text += kAlphabet[(group >> 12) & 0x3f];
    text += kAlphabet[(group >> 6) & 0x3f];
    text += kAlphabet[group & 0x3f];
  }
  // The loop leaves 0, 1 or 2 bytes; with 0 no padding is added.
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    const std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    text += kAlphabet[(group >> 18) & 0x3f];
    text += kAlphabet[(group >> 12) & 0x3f];
    text += "==";
  } else if (rest == 2) {
    const std::uint32_t group =
        (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
    text += kAlphabet[(group >> 18) & 0x3f];
    text += kAlphabet[(group >> 12) & 0x3f];
    text += kAlphabet[(group >> 6) & 0x3f];
    text += '=';
  }
  return text;
}

std::string base64_encode(std::string_view bytes) {
  return base64_encode(
      std::span{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

Result<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return invalid();
  std::size_t padding = 0;
  // A non-empty text has at least four characters here, so looking at the last two stays in
  // bounds.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;

  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3 - padding);
  const std::size_t data_chars = text.size() - padding;
  std::uint32_t group = 0;
  for (std::size_t i = 0; i < data_chars; ++i) {
    const std::uint8_t value = kDecodeTable[static_cast<unsigned char>(text[i])];
    if (value == kNotBase64) return invalid();  // also a "=" before the final padding
    group = (group << 6) | value;
    // Four characters fill 24 bits, written high byte first; the narrowing casts drop the higher
    // bits.
    if (i % 4 == 3) {
      bytes.push_back(static_cast<std::uint8_t>(group >> 16));
      bytes.push_back(static_cast<std::uint8_t>(group >> 8));
      bytes.push_back(static_cast<std::uint8_t>(group));
      group = 0;
    }
  }
  // The final group: two characters carry one byte (4 unused bits), three
  // carry two bytes (2 unused bits); unused bits must be zero.
  if (padding == 2) {
    // "TQ==" gives 19 and 16, so the group is 1232: its low four bits are zero and 1232 >> 4 is
    // 77, "M". "TR==" would also give 77 but leaves a bit set, so it is refused.
    if ((group & 0x0f) != 0) return invalid();
    bytes.push_back(static_cast<std::uint8_t>(group >> 4));
  } else if (padding == 1) {
    // Three characters hold 18 bits: two bytes and two spare bits, hence the shifts by 10 and 2.
    if ((group & 0x03) != 0) return invalid();
    bytes.push_back(static_cast<std::uint8_t>(group >> 10));
    bytes.push_back(static_cast<std::uint8_t>(group >> 2));
  }
  return bytes;
}

}  // namespace wendle::base
