/*
 * Supplies the styles part of the Word document and tells which style id stands for each role. One
 * table of roles feeds both ways of getting it: default_word_styles writes a whole part from the
 * table, while reference_word_styles keeps a given part's text, matches its styles to the roles by
 * name and adds the ones it lacks. The given part is read by plain text search rather than an XML
 * parser, so it relies on the form Word writes, with the "w:" prefix.
 */
#include "standin/engine/conversion/word_styles.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "standin/engine/conversion/zip_package.hpp"

namespace wendle::standin {
namespace {

constexpr std::string_view kWordNamespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

struct RoleStyle {
  StyleRole role;
  std::string_view id;
  std::string_view name;
  // The style's w:pPr and w:rPr, and its type.
  std::string_view type;
  // Raw XML placed right after w:name, so its elements must follow the schema's order: w:basedOn,
  // w:next, w:qFormat, then w:pPr and w:rPr.
  std::string_view body;
};

// Font sizes are in half-points, so 22 is 11 pt and 36 is 18 pt. Spacing and indents are in
// twentieths of a point: 120 is 6 pt and 360 a quarter inch. With lineRule "auto" a line is 240
// units, so 276 means 1.15 lines. Outline levels count from zero, so heading 1 has level 0.
constexpr std::array<RoleStyle, 7> kRoleStyles = {{
    {StyleRole::normal, "Normal", "Normal", "paragraph",
     "<w:qFormat/><w:pPr><w:spacing w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr>"
     "<w:rPr><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr>"},
    {StyleRole::heading1, "Heading1", "heading 1", "paragraph",
     "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/>"
     "<w:spacing w:before=\"360\" w:after=\"120\"/><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/>"
     "<w:bCs/><w:sz w:val=\"36\"/><w:szCs w:val=\"36\"/></w:rPr>"},
    {StyleRole::heading2, "Heading2", "heading 2", "paragraph",
     "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/>"
     "<w:spacing w:before=\"240\" w:after=\"120\"/><w:outlineLvl w:val=\"1\"/></w:pPr><w:rPr><w:b/>"
     "<w:bCs/><w:sz w:val=\"30\"/><w:szCs w:val=\"30\"/></w:rPr>"},
    {StyleRole::heading3, "Heading3", "heading 3", "paragraph",
     "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/>"
     "<w:spacing w:before=\"200\" w:after=\"80\"/><w:outlineLvl w:val=\"2\"/></w:pPr><w:rPr><w:b/>"
     "<w:bCs/><w:sz w:val=\"26\"/><w:szCs w:val=\"26\"/></w:rPr>"},
    {StyleRole::list_bullet, "ListBullet", "List Bullet", "paragraph",
     "<w:basedOn w:val=\"Normal\"/><w:qFormat/><w:pPr><w:spacing w:after=\"60\"/>"
     "<w:ind w:left=\"360\" w:hanging=\"360\"/></w:pPr>"},
    {StyleRole::list_number, "ListNumber", "List Number", "paragraph",
     "<w:basedOn w:val=\"Normal\"/><w:qFormat/><w:pPr><w:spacing w:after=\"60\"/>"
     "<w:ind w:left=\"360\" w:hanging=\"360\"/></w:pPr>"},
    {StyleRole::table_grid, "TableGrid", "Table Grid", "table",
     "<w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
     "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/><w:bottom "
     "w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/><w:right w:val=\"single\" "
     "w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/><w:insideH w:val=\"single\" w:sz=\"4\" "
     "w:space=\"0\" w:color=\"auto\"/><w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" "
     "w:color=\"auto\"/></w:tblBorders></w:tblPr>"},
}};

// The id is passed apart from the style because it may differ from the table's when that one is
// taken. Nothing is escaped here, so the table's texts must already be valid XML.
std::string style_element(const RoleStyle& style, std::string_view id) {
  std::string out = "<w:style w:type=\"";
  out += style.type;
  out += "\" w:styleId=\"";
  out += id;
  out += "\"";
  if (style.role == StyleRole::normal) out += " w:default=\"1\"";
  out += "><w:name w:val=\"";
  out += style.name;
  out += "\"/>";
  out += style.body;
  out += "</w:style>";
  return out;
}

// For comparing style names only. The lambda takes unsigned char because std::tolower is undefined
// for negative values, which the bytes of non-ASCII names can be where char is signed.
std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The value of attribute `name` in the tag `tag` (its text from "<" to ">").
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
  // A hit counts only as a whole attribute name, with a space before it and "=" and a quote
  // directly after; otherwise the search moves on. In <w:name w:val="Normal" the name is found at
  // 8, "=" is at 13 and the closing quote at 21, which leaves the 6 characters from 15. The value
  // is returned as written, with entities such as &amp; not decoded.
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    const std::size_t after = at + name.size();
    if (at == 0 || tag[at - 1] != ' ' || after + 1 >= tag.size() || tag[after] != '=') continue;
    const char quote = tag[after + 1];
    if (quote != '"' && quote != '\'') continue;
    const std::size_t end = tag.find(quote, after + 2);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(tag.substr(after + 2, end - after - 2));
  }
  return std::nullopt;
}

struct ReadStyle {
  std::string id;
  std::string name;
};

// The styles of a styles part: each w:style element's id and name, as Word writes them.
std::vector<ReadStyle> styles_in(std::string_view xml) {
  std::vector<ReadStyle> styles;
  // The space after "w:style" keeps the root element w:styles from matching.
  for (std::size_t at = xml.find("<w:style "); at != std::string_view::npos;
       at = xml.find("<w:style ", at + 1)) {
    const std::size_t tag_end = xml.find('>', at);
    if (tag_end == std::string_view::npos) break;
    const std::string_view tag = xml.substr(at, tag_end - at);
    auto id = attribute(tag, "w:styleId");
    if (!id) continue;
    const std::size_t element_end = xml.find("</w:style>", tag_end);
    // If the closing tag is missing, the length is huge and substr stops at the end of the text,
    // so the rest of the part is taken as the element.
    const std::string_view element = xml.substr(tag_end, element_end - tag_end);
    std::string name;
    if (const std::size_t name_at = element.find("<w:name "); name_at != std::string_view::npos) {
      const std::size_t name_end = element.find('>', name_at);
      if (name_end != std::string_view::npos) {
        name = attribute(element.substr(name_at, name_end - name_at), "w:val").value_or("");
      }
    }
    // A style without a name is kept with an empty one: it matches no role, but its id still
    // counts as used when a new id is chosen.
    styles.push_back({std::move(*id), std::move(name)});
  }
  return styles;
}

}  // namespace

// A role absent from the table gives an empty view. The views point to string literals, so they
// stay valid for the whole run.
std::string_view style_role_name(StyleRole role) {
  for (const RoleStyle& style : kRoleStyles)
    if (style.role == role) return style.name;
  return "";
}

// The roles get the table's own ids, and `added` is left alone, since there is no reference to add
// to.
WordStyles default_word_styles() {
  WordStyles out;
  out.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:styles xmlns:w=\"";
  out.xml += kWordNamespace;
  // The document defaults must come before the styles in the part. They apply wherever neither a
  // style nor a run sets its own font, size or language.
  out.xml +=
      "\"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" "
      "w:hAnsi=\"Times New Roman\" w:eastAsia=\"SimSun\" w:cs=\"Times New Roman\"/><w:sz "
      "w:val=\"22\"/><w:szCs w:val=\"22\"/><w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\"/></w:rPr>"
      "</w:rPrDefault><w:pPrDefault/></w:docDefaults>";
  for (const RoleStyle& style : kRoleStyles) {
    out.xml += style_element(style, style.id);
    out.ids[style.role] = std::string(style.id);
  }
  out.xml += "</w:styles>";
  return out;
}

std::optional<WordStyles> reference_word_styles(std::string_view styles_xml) {
  // New styles go in just before the last closing tag. A part without one, such as an empty
  // self-closed w:styles, is refused.
  const std::size_t end = styles_xml.rfind("</w:styles>");
  if (styles_xml.find("<w:styles") == std::string_view::npos || end == std::string_view::npos)
    return std::nullopt;
  const std::vector<ReadStyle> styles = styles_in(styles_xml);
  WordStyles out;
  std::string added;
  for (const RoleStyle& role : kRoleStyles) {
    // Matching is by name because Word may localise the ids of built-in styles while their names
    // stay the same. Case is ignored, so "Heading 1" matches "heading 1". With duplicates the
    // first in the part wins.
    auto found = std::find_if(styles.begin(), styles.end(), [&](const ReadStyle& style) {
      return lowered(style.name) == lowered(role.name);
    });
    if (found != styles.end()) {
      out.ids[role.role] = found->id;
      continue;
    }
    // The engine's definition, under an id the reference does not use.
    std::string id(role.id);
    // The prefix is repeated until the id is free: "ListBullet", then "WendleListBullet", then
    // "WendleWendleListBullet". Checking the reference's ids is enough, as the table's ids are
    // distinct and none begins with the prefix, so two added styles cannot meet.
    while (std::any_of(styles.begin(), styles.end(),
                       [&](const ReadStyle& style) { return style.id == id; }))
      id = "Wendle" + id;
    added += style_element(role, id);
    out.ids[role.role] = id;
    out.added.push_back(role.role);
  }
  // The reference's own text is copied unchanged on both sides of the insertion; when no role is
  // missing, the result equals the input.
  out.xml = std::string(styles_xml.substr(0, end)) + added + std::string(styles_xml.substr(end));
  return out;
}

// The trial call only checks that the part can be used, and its result is dropped. The caller gets
// the original text, which reference_word_styles will accept again.
std::optional<std::string> styles_part_of(std::string_view package) {
  auto styles = package_part(package, "word/styles.xml");
  if (!styles || !reference_word_styles(*styles)) return std::nullopt;
  return styles;
}

}  // namespace wendle::standin
