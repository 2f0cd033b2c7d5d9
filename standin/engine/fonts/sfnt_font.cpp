#include "standin/engine/fonts/sfnt_font.hpp"

#include <algorithm>
#include <vector>

#include "standin/engine/fonts/big_endian.hpp"
#include "standin/engine/fonts/cff_charset.hpp"

namespace wendle::standin {
namespace {

struct Table {
  std::uint32_t checksum = 0;
  std::string_view bytes;
};

void put_u16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
  out.push_back(static_cast<char>(value & 0xFF));
}
void put_u32(std::string& out, std::uint32_t value) {
  put_u16(out, value >> 16);
  put_u16(out, value & 0xFFFF);
}

// The tables of the face whose directory starts at `directory`; none when one lies outside the
// file.
std::optional<std::map<std::string, Table>> tables_at(std::string_view file,
                                                      std::size_t directory) {
  const std::uint32_t count = u16_at(file, directory + 4);
  if (directory + 12 + 16 * static_cast<std::size_t>(count) > file.size()) return std::nullopt;
  std::map<std::string, Table> tables;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t record = directory + 12 + 16 * static_cast<std::size_t>(i);
    const std::uint32_t offset = u32_at(file, record + 8);
    const std::uint32_t length = u32_at(file, record + 12);
    if (offset > file.size() || length > file.size() - offset) return std::nullopt;
    tables[std::string(file.substr(record, 4))] = {u32_at(file, record + 4),
                                                   file.substr(offset, length)};
  }
  return tables;
}

// One face as a file of its own: the tables in tag order, each on a four-byte boundary.
std::string face_program(std::uint32_t version, const std::map<std::string, Table>& tables) {
  const auto count = static_cast<std::uint32_t>(tables.size());
  std::uint32_t power = 1;
  std::uint32_t log = 0;
  while (power * 2 <= count) {
    power *= 2;
    ++log;
  }
  std::string out;
  put_u32(out, version);
  put_u16(out, count);
  put_u16(out, power * 16);
  put_u16(out, log);
  put_u16(out, count * 16 - power * 16);
  std::size_t offset = 12 + 16 * tables.size();
  std::string body;
  for (const auto& [tag, table] : tables) {
    out += tag;
    put_u32(out, table.checksum);
    put_u32(out, static_cast<std::uint32_t>(offset + body.size()));
    put_u32(out, static_cast<std::uint32_t>(table.bytes.size()));
    body += table.bytes;
    while (body.size() % 4 != 0) body.push_back('\0');
  }
  return out + body;
}

// The characters of a format 4 subtable (the Basic Multilingual Plane) with their glyphs.
void read_format4(std::string_view t, std::map<char32_t, std::uint16_t>& glyphs) {
  const std::uint32_t segments = u16_at(t, 6) / 2;
  const std::size_t ends = 14;
  const std::size_t starts = ends + 2 * segments + 2;
  const std::size_t deltas = starts + 2 * segments;
  const std::size_t ranges = deltas + 2 * segments;
  if (ranges + 2 * segments > t.size()) return;
  for (std::uint32_t s = 0; s < segments; ++s) {
    const std::uint32_t end = u16_at(t, ends + 2 * s);
    const std::uint32_t start = u16_at(t, starts + 2 * s);
    const std::int32_t delta = i16_at(t, deltas + 2 * s);
    const std::uint32_t range = u16_at(t, ranges + 2 * s);
    for (std::uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
      std::uint32_t glyph = 0;
      if (range == 0) {
        glyph = (c + static_cast<std::uint32_t>(delta)) & 0xFFFF;
      } else {
        const std::size_t at = ranges + 2 * s + range + 2 * (c - start);
        glyph = u16_at(t, at);
        if (glyph != 0) glyph = (glyph + static_cast<std::uint32_t>(delta)) & 0xFFFF;
      }
      if (glyph != 0) glyphs.emplace(static_cast<char32_t>(c), static_cast<std::uint16_t>(glyph));
    }
  }
}

// The characters of a format 12 subtable (all planes) with their glyphs.
void read_format12(std::string_view t, std::map<char32_t, std::uint16_t>& glyphs) {
  const std::uint32_t groups = u32_at(t, 12);
  if (16 + 12 * static_cast<std::size_t>(groups) > t.size()) return;
  for (std::uint32_t g = 0; g < groups; ++g) {
    const std::size_t at = 16 + 12 * static_cast<std::size_t>(g);
    const std::uint32_t first = u32_at(t, at);
    const std::uint32_t last = std::min<std::uint32_t>(u32_at(t, at + 4), 0x10FFFF);
    const std::uint32_t glyph = u32_at(t, at + 8);
    for (std::uint32_t c = first; c <= last && glyph + (c - first) <= 0xFFFF; ++c) {
      glyphs.emplace(static_cast<char32_t>(c), static_cast<std::uint16_t>(glyph + (c - first)));
    }
  }
}

// The glyphs of the font's Unicode cmap: a full-repertoire subtable when there is one, else a
// BMP one.
std::map<char32_t, std::uint16_t> unicode_glyphs(std::string_view cmap) {
  std::map<char32_t, std::uint16_t> glyphs;
  const std::uint32_t count = u16_at(cmap, 2);
  std::optional<std::string_view> full;
  std::optional<std::string_view> bmp;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t platform = u16_at(cmap, 4 + 8 * i);
    const std::uint32_t encoding = u16_at(cmap, 6 + 8 * i);
    const std::uint32_t offset = u32_at(cmap, 8 + 8 * i);
    if (offset >= cmap.size()) continue;
    const std::string_view sub = cmap.substr(offset);
    const std::uint32_t format = u16_at(sub, 0);
    const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    if (!unicode) continue;
    if (format == 12 && !full) full = sub;
    if (format == 4 && !bmp) bmp = sub;
  }
  if (full) read_format12(*full, glyphs);
  if (glyphs.empty() && bmp) read_format4(*bmp, glyphs);
  return glyphs;
}

// The text of name `id`, from a Unicode or Windows record (UTF-16) or a Mac one (taken as
// ASCII); empty when the font has none.
std::string name_text(std::string_view name, std::uint32_t id) {
  const std::uint32_t count = u16_at(name, 2);
  const std::uint32_t strings = u16_at(name, 4);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t record = 6 + 12 * static_cast<std::size_t>(i);
    if (u16_at(name, record + 6) != id) continue;
    const std::uint32_t platform = u16_at(name, record);
    const std::uint32_t length = u16_at(name, record + 8);
    const std::size_t at = strings + u16_at(name, record + 10);
    if (at + length > name.size()) continue;
    const bool wide = platform == 3 || platform == 0;
    std::string text;
    for (std::size_t k = 0; k + (wide ? 1 : 0) < length; k += wide ? 2 : 1) {
      std::uint32_t c = wide ? u16_at(name, at + k) : u8_at(name, at + k);
      if (!wide && c >= 0x80) c = '?';
      if (wide && c >= 0xD800 && c < 0xE000) c = 0xFFFD;  // a pair is rare in names
      if (c < 0x80) {
        text.push_back(static_cast<char>(c));
      } else if (c < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (c >> 6)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      } else {
        text.push_back(static_cast<char>(0xE0 | (c >> 12)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
    }
    if (!text.empty()) return text;
  }
  return {};
}

// A PostScript name is printable ASCII without the PDF name delimiters.
std::string postscript_name_of(std::string_view name) {
  std::string out;
  for (char c : name_text(name, 6)) {
    if (c > 32 && c < 127 && std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos)
      out.push_back(c);
  }
  return out;
}

}  // namespace

std::size_t SfntFont::face_count(std::string_view bytes) {
  return bytes.substr(0, 4) == "ttcf" ? u32_at(bytes, 8) : 1;
}

std::shared_ptr<const SfntFont> SfntFont::read(std::string_view bytes, std::size_t face) {
  if (face >= face_count(bytes)) return nullptr;
  std::size_t directory = 0;
  if (bytes.substr(0, 4) == "ttcf") directory = u32_at(bytes, 12 + 4 * face);
  const std::uint32_t version = u32_at(bytes, directory);
  if (version != 0x00010000 && version != 0x4F54544F && version != 0x74727565) return nullptr;
  auto tables = tables_at(bytes, directory);
  if (!tables) return nullptr;
  const auto table = [&](const char* tag) -> std::string_view {
    auto found = tables->find(tag);
    return found == tables->end() ? std::string_view() : found->second.bytes;
  };
  const std::string_view head = table("head");
  const std::string_view hhea = table("hhea");
  const std::string_view hmtx = table("hmtx");
  const bool cff = !table("CFF ").empty();
  if (head.size() < 54 || hhea.size() < 36 || (!cff && table("glyf").empty())) return nullptr;

  auto font = std::make_shared<SfntFont>();
  font->glyphs_ = unicode_glyphs(table("cmap"));
  if (font->glyphs_.empty()) return nullptr;
  font->cff_ = cff;
  if (cff) font->cids_ = cff_glyph_cids(table("CFF ")).value_or(std::vector<std::uint16_t>());
  font->units_per_em_ = std::max<std::uint32_t>(16, u16_at(head, 18));
  const double scale = 1000.0 / font->units_per_em_;
  for (int i = 0; i < 4; ++i) font->bbox_[i] = i16_at(head, 36 + 2 * i) * scale;
  font->ascent_ = i16_at(hhea, 4) * scale;
  font->descent_ = i16_at(hhea, 6) * scale;
  font->cap_height_ = font->ascent_ * 0.7;
  const std::string_view os2 = table("OS/2");
  if (os2.size() >= 90 && u16_at(os2, 0) >= 2) font->cap_height_ = i16_at(os2, 88) * scale;
  const std::string_view post = table("post");
  if (post.size() >= 16) {
    font->italic_angle_ = static_cast<std::int32_t>(u32_at(post, 4)) / 65536.0;
    font->fixed_pitch_ = u32_at(post, 12) != 0;
  }
  const std::uint32_t metrics = u16_at(hhea, 34);
  for (std::uint32_t g = 0; g < metrics && 4 * g + 2 <= hmtx.size(); ++g) {
    font->advances_[static_cast<std::uint16_t>(g)] =
        static_cast<std::uint16_t>(u16_at(hmtx, 4 * g));
  }
  if (!font->advances_.empty()) font->last_advance_ = font->advances_.rbegin()->second;
  font->postscript_name_ = postscript_name_of(table("name"));
  if (font->postscript_name_.empty()) font->postscript_name_ = "LibraryFont";
  font->family_name_ = name_text(table("name"), 16);
  if (font->family_name_.empty()) font->family_name_ = name_text(table("name"), 1);
  font->full_name_ = name_text(table("name"), 4);
  if (font->full_name_.empty()) font->full_name_ = font->family_name_;
  font->program_ = face_program(version, *tables);
  if (cff) {
    const auto own = tables_at(font->program_, 0);
    const std::string_view table = own->at("CFF ").bytes;
    font->cff_offset_ = static_cast<std::size_t>(table.data() - font->program_.data());
    font->cff_size_ = table.size();
  }
  return font;
}

std::string_view SfntFont::embedded_program() const {
  if (!cff_) return program_;
  return std::string_view(program_).substr(cff_offset_, cff_size_);
}

std::optional<std::uint16_t> SfntFont::glyph_of(char32_t character) const {
  auto found = glyphs_.find(character);
  if (found == glyphs_.end()) return std::nullopt;
  return found->second;
}

std::uint16_t SfntFont::code(std::uint16_t glyph) const {
  return glyph < cids_.size() ? cids_[glyph] : glyph;
}

double SfntFont::advance(std::uint16_t glyph) const {
  auto found = advances_.find(glyph);
  // Glyphs past the last full metric share its advance, as 'hmtx' says.
  const std::uint16_t units = found == advances_.end() ? last_advance_ : found->second;
  return units * 1000.0 / units_per_em_;
}

}  // namespace wendle::standin
