#include "standin/engine/conversion/word_document.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <regex>

#include "base/utf8.hpp"
#include "standin/engine/conversion/contents_entries.hpp"
#include "standin/engine/conversion/font_style.hpp"
#include "standin/engine/conversion/line_joint.hpp"
#include "standin/engine/conversion/running_ends.hpp"
#include "standin/engine/conversion/running_matter.hpp"
#include "standin/engine/conversion/steady_blocks.hpp"
#include "standin/engine/conversion/xml_writer.hpp"
#include "standin/engine/reading/logical_order.hpp"

namespace wendle::standin {
namespace {

constexpr const char* kWordNamespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kRelationshipNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kDrawingNamespace =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr const char* kGraphicNamespace = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kPictureNamespace =
    "http://schemas.openxmlformats.org/drawingml/2006/picture";
// The margins of a re-flowed document's pages, in points.
constexpr double kReflowMargin = 72;
// The narrowest a kept line's letters are set, in percent of their face's width.
constexpr long kNarrowest = 40;
// What a kept page's flow holds below its grids' rows: the paragraph that closes the page (1 pt,
// its exact line height), the half-point rules LibreOffice adds to the rows' exact heights at a
// grid's top and bottom, and a little to spare for the rounding of the heights to twips.
constexpr double kClosingHeight = 2.5;

std::string twips(double points) { return std::to_string(std::lround(points * 20)); }
std::string emu(double points) { return std::to_string(std::max(1L, std::lround(points * 12700))); }
std::string half_points(double size) { return std::to_string(std::max(2L, std::lround(size * 2))); }

std::string hex_colour(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", rgb & 0xffffffu);
  return text;
}

// Whether `text` holds a letter of a right-to-left script, which Word lays out by its rules for
// such text.
bool holds_right_to_left(const std::string& text) {
  const std::u32string characters = base::utf8_code_points(text);
  return std::any_of(characters.begin(), characters.end(),
                     [](char32_t c) { return character_run(c) == CharacterRun::right_to_left; });
}

bool all_fixed_width(const std::vector<TextLine>& lines) {
  return std::all_of(lines.begin(), lines.end(), [](const TextLine& line) {
    return std::all_of(line.runs.begin(), line.runs.end(), [](const TextRun& piece) {
      return piece.fixed_pitch || piece.text.find_first_not_of(' ') == std::string::npos;
    });
  });
}

// Whether each of the block's lines ends in a page number after its text (a table of contents'
// entry), which makes no heading however large or bold it is set.
bool lists_pages(const TextBlock& block) {
  static const std::regex kEntry(".*\\S.*(\\s|\\.)([0-9]{1,4}|[ivxlc]{1,6})\\s*");
  return std::all_of(block.lines.begin(), block.lines.end(), [](const TextLine& line) {
    return std::regex_match(line_text(line), kEntry);
  });
}

// The lines of a cell with those that stand on one baseline (pieces of one line of text that a
// wide gap parts) joined, left to right: kept in place, each is one paragraph at its height.
std::vector<TextLine> rows_of_text(const std::vector<TextLine>& lines) {
  std::vector<TextLine> rows;
  for (const TextLine& line : lines) {
    const auto same_row = [&](const TextLine& row) {
      const double overlap = std::min(row.box.y1, line.box.y1) - std::max(row.box.y0, line.box.y0);
      return overlap > 0.5 * std::min(row.box.y1 - row.box.y0, line.box.y1 - line.box.y0);
    };
    auto row = std::find_if(rows.begin(), rows.end(), same_row);
    if (row == rows.end()) {
      rows.push_back(line);
      continue;
    }
    // Read from its start: the left piece first, the right one in text read right to left.
    const bool before = line.right_to_left ? line.box.x1 > row->box.x1 : line.box.x0 < row->box.x0;
    TextLine joined = before ? line : *row;
    const TextLine& after = before ? *row : line;
    if (!joined.runs.empty() && !joined.runs.back().text.ends_with(' '))
      joined.runs.back().text += ' ';
    joined.runs.insert(joined.runs.end(), after.runs.begin(), after.runs.end());
    joined.box = joined.box.united(after.box);
    joined.size = std::max(joined.size, after.size);
    joined.foot = std::min(joined.foot, after.foot);
    *row = std::move(joined);
  }
  std::sort(rows.begin(), rows.end(),
            [](const TextLine& a, const TextLine& b) { return a.foot < b.foot; });
  return rows;
}

// Which of the page's blocks are running matter (`running`) that holds words rather than a page
// number alone: a running head's title. A block of figures that stands at the same end of other
// pages (a contents page's first section number, read apart from its title) is none.
std::vector<bool> running_titles(const PageBlocks& page, std::vector<bool> running) {
  for (std::size_t b = 0; b < running.size(); ++b) {
    const auto* block = std::get_if<TextBlock>(&page.blocks[b]);
    if (!block || !running[b]) continue;
    std::string text;
    for (const TextLine& line : block->lines) text += line_text(line) + " ";
    const bool words = std::any_of(text.begin(), text.end(), [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return u >= 0x80 || std::isalpha(u);
    });
    running[b] = words && !is_page_number(text);
  }
  return running;
}

class DocumentWriter {
 public:
  DocumentWriter(const std::vector<PictureFile>& pictures, WordMode mode, const WordStyles& styles,
                 double body_size, FaceWidths* widths)
      : pictures_(pictures), mode_(mode), styles_(styles), body_size_(body_size), widths_(widths) {}

  WordBody write(const std::vector<PageBlocks>& pages) {
    xml_.open("w:document", {{"xmlns:w", kWordNamespace},
                             {"xmlns:r", kRelationshipNamespace},
                             {"xmlns:wp", kDrawingNamespace},
                             {"xmlns:a", kGraphicNamespace},
                             {"xmlns:pic", kPictureNamespace}});
    xml_.open("w:body");
    if (mode_ == WordMode::preserve) {
      for (std::size_t i = 0; i < pages.size(); ++i)
        preserved_page(pages[i], i + 1 == pages.size());
      if (pages.empty()) xml_.leaf("w:p");
    } else {
      reflowed(pages);
    }
    return {xml_.take(), std::move(header_), std::move(footer_), characters_};
  }

 private:
  struct Margins {
    double left = 0, top = 0, right = 0, bottom = 0;
  };

  // --- runs ---

  // `scale`: the width of its letters in percent of the face's.
  void run(const TextRun& text_run, bool keep_face, long scale = 100) {
    xml_.open("w:r").open("w:rPr");
    const std::string language = east_asian_language(text_run.text);
    if (keep_face) {
      XmlAttributes fonts = {
          {"w:ascii", text_run.family}, {"w:hAnsi", text_run.family}, {"w:cs", text_run.family}};
      if (!language.empty()) {
        fonts.emplace_back("w:eastAsia", text_run.family);
        fonts.emplace_back("w:hint", "eastAsia");
      }
      xml_.leaf("w:rFonts", fonts);
    } else if (text_run.fixed_pitch) {
      // Code keeps a fixed-width face in any style: its columns are part of what it says.
      xml_.leaf(
          "w:rFonts",
          {{"w:ascii", text_run.family}, {"w:hAnsi", text_run.family}, {"w:cs", text_run.family}});
    } else if (!language.empty()) {
      xml_.leaf("w:rFonts", {{"w:eastAsia", text_run.family}, {"w:hint", "eastAsia"}});
    }
    if (text_run.bold) xml_.leaf("w:b").leaf("w:bCs");
    if (text_run.italic) xml_.leaf("w:i").leaf("w:iCs");
    if (text_run.color != 0) xml_.leaf("w:color", {{"w:val", hex_colour(text_run.color)}});
    if (scale < 100) xml_.leaf("w:w", {{"w:val", std::to_string(scale)}});
    if (keep_face) {
      xml_.leaf("w:sz", {{"w:val", half_points(text_run.size)}});
      xml_.leaf("w:szCs", {{"w:val", half_points(text_run.size)}});
    }
    if (holds_right_to_left(text_run.text)) xml_.leaf("w:rtl");
    if (!language.empty()) xml_.leaf("w:lang", {{"w:eastAsia", language}});
    xml_.close();
    xml_.open("w:t", {{"xml:space", "preserve"}}).text(text_run.text).close();
    xml_.close();
    const std::u32string written = base::utf8_code_points(text_run.text);
    characters_ += static_cast<std::uint64_t>(
        std::count_if(written.begin(), written.end(), [](char32_t c) { return c != U' '; }));
  }

  // How much narrower than its face's the letters of a line kept in place are set, in percent:
  // as much as it takes the line to fit the width it has on the PDF's page, where the face here
  // is wider than the PDF's (TeX's faces, which few machines have, are set in a wider one).
  long fitted_scale(const TextLine& line, double room) {
    if (!widths_) return 100;
    double wide = 0;
    for (const TextRun& piece : line.runs) wide += widths_->width_of(piece);
    // A little to spare: Word's and LibreOffice's spacing of the letters is not quite FreeType's.
    room *= 0.97;
    if (wide <= room || wide <= 0) return 100;
    return std::clamp(static_cast<long>(std::floor(100 * room / wide)), kNarrowest, 100L);
  }
  long fitted_scale(const TextLine& line) { return fitted_scale(line, line.box.x1 - line.box.x0); }

  // The runs of the block's lines. Re-flowed, lines join as their script wants (line_joint),
  // except in fixed-width text (code), whose lines are its own; kept in place, a line's end is a
  // line break: Word's face for the text may be wider or narrower than the PDF's, and breaking
  // where the width runs out would move words to other lines and the page's end onto another
  // page.
  void runs_of(const std::vector<TextLine>& lines, bool keep_face) {
    const bool breaks = keep_face || all_fixed_width(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const long scale = keep_face ? fitted_scale(lines[i]) : 100;
      for (std::size_t r = 0; r < lines[i].runs.size(); ++r) {
        TextRun piece = lines[i].runs[r];
        const bool line_end = r + 1 == lines[i].runs.size() && i + 1 < lines.size();
        if (line_end && !breaks) joined(piece, lines[i], lines[i + 1]);
        run(piece, keep_face, scale);
        if (line_end && breaks) xml_.open("w:r").leaf("w:br").close();
      }
    }
  }

  // `piece`, the last run of `line`, as it ends where the paragraph goes on with `next`.
  static void joined(TextRun& piece, const TextLine& line, const TextLine& next) {
    switch (line_joint(line_text(line), line_text(next))) {
      case LineJoint::space:
        if (!piece.text.ends_with(' ')) piece.text += ' ';
        break;
      case LineJoint::nothing:
        while (piece.text.ends_with(' ')) piece.text.pop_back();
        break;
      case LineJoint::unbroken:
        piece.text = without_end_hyphen(piece.text);
        break;
    }
  }

  // --- pictures ---

  void drawing(std::size_t picture, const PageBox& box, bool anchored, double scale = 1) {
    const std::string id = std::to_string(++drawing_count_);
    const std::string cx = emu((box.x1 - box.x0) * scale);
    const std::string cy = emu((box.y1 - box.y0) * scale);
    xml_.open("w:r").open("w:drawing");
    if (anchored) {
      xml_.open("wp:anchor", {{"distT", "0"},
                              {"distB", "0"},
                              {"distL", "0"},
                              {"distR", "0"},
                              {"simplePos", "0"},
                              {"relativeHeight", id},
                              {"behindDoc", "1"},
                              {"locked", "0"},
                              {"layoutInCell", "1"},
                              {"allowOverlap", "1"}});
      xml_.leaf("wp:simplePos", {{"x", "0"}, {"y", "0"}});
      xml_.open("wp:positionH", {{"relativeFrom", "page"}})
          .open("wp:posOffset")
          .text(std::to_string(std::lround(box.x0 * 12700)))
          .close()
          .close();
      xml_.open("wp:positionV", {{"relativeFrom", "page"}})
          .open("wp:posOffset")
          .text(std::to_string(std::lround(box.y0 * 12700)))
          .close()
          .close();
      xml_.leaf("wp:extent", {{"cx", cx}, {"cy", cy}});
      xml_.leaf("wp:effectExtent", {{"l", "0"}, {"t", "0"}, {"r", "0"}, {"b", "0"}});
      xml_.leaf("wp:wrapNone");
    } else {
      xml_.open("wp:inline", {{"distT", "0"}, {"distB", "0"}, {"distL", "0"}, {"distR", "0"}});
      xml_.leaf("wp:extent", {{"cx", cx}, {"cy", cy}});
    }
    const std::string name = "Picture " + id;
    xml_.leaf("wp:docPr", {{"id", id}, {"name", name}});
    xml_.open("wp:cNvGraphicFramePr")
        .leaf("a:graphicFrameLocks", {{"noChangeAspect", "1"}})
        .close();
    xml_.open("a:graphic")
        .open("a:graphicData", {{"uri", kPictureNamespace}})
        .open("pic:pic")
        .open("pic:nvPicPr")
        .leaf("pic:cNvPr", {{"id", id}, {"name", name}})
        .leaf("pic:cNvPicPr")
        .close();
    xml_.open("pic:blipFill")
        .leaf("a:blip", {{"r:embed", picture_relationship(picture)}})
        .open("a:stretch")
        .leaf("a:fillRect")
        .close()
        .close();
    xml_.open("pic:spPr")
        .open("a:xfrm")
        .leaf("a:off", {{"x", "0"}, {"y", "0"}})
        .leaf("a:ext", {{"cx", cx}, {"cy", cy}})
        .close()
        .open("a:prstGeom", {{"prst", "rect"}})
        .leaf("a:avLst")
        .close()
        .close();
    xml_.close().close().close();  // pic:pic, a:graphicData, a:graphic
    xml_.close().close().close();  // wp:anchor or wp:inline, w:drawing, w:r
  }

  // --- tables ---

  // Where a table goes: in the flow of re-flowed text; kept in place, in the flow at its indent
  // (rows of their exact heights, so that it takes the room it has on the PDF's page), or,
  // beside the flow, floating at its place on the page.
  enum class TablePlace { reflowed, in_flow, floating };

  void table(const PageTable& grid, TablePlace place, double scale, double indent = 0) {
    xml_.open("w:tbl").open("w:tblPr");
    if (place == TablePlace::floating) {
      xml_.leaf("w:tblpPr", {{"w:leftFromText", "0"},
                             {"w:rightFromText", "0"},
                             {"w:vertAnchor", "page"},
                             {"w:horzAnchor", "page"},
                             {"w:tblpX", twips(grid.box.x0)},
                             {"w:tblpY", twips(grid.box.y0)}});
    } else if (place == TablePlace::reflowed) {
      xml_.leaf("w:tblStyle", {{"w:val", styles_.ids.at(StyleRole::table_grid)}});
    }
    xml_.leaf("w:tblW", {{"w:w", twips((grid.box.x1 - grid.box.x0) * scale)}, {"w:type", "dxa"}});
    if (place == TablePlace::in_flow)
      xml_.leaf("w:tblInd", {{"w:w", twips(indent)}, {"w:type", "dxa"}});
    xml_.open("w:tblBorders");
    for (const char* side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"})
      xml_.leaf(side, {{"w:val", grid.ruled ? "single" : "nil"},
                       {"w:sz", "4"},
                       {"w:space", "0"},
                       {"w:color", "auto"}});
    xml_.close();
    xml_.leaf("w:tblLayout", {{"w:type", "fixed"}});
    xml_.open("w:tblCellMar")
        .leaf("w:left", {{"w:w", "40"}, {"w:type", "dxa"}})
        .leaf("w:right", {{"w:w", "40"}, {"w:type", "dxa"}})
        .close();
    xml_.close();  // w:tblPr
    xml_.open("w:tblGrid");
    for (std::size_t c = 0; c + 1 < grid.columns.size(); ++c)
      xml_.leaf("w:gridCol", {{"w:w", twips((grid.columns[c + 1] - grid.columns[c]) * scale)}});
    xml_.close();
    for (std::size_t r = 0; r < grid.cells.size(); ++r) {
      xml_.open("w:tr");
      if (place != TablePlace::reflowed) {
        xml_.open("w:trPr")
            .leaf("w:trHeight", {{"w:val", twips(grid.rows[r + 1] - grid.rows[r])},
                                 {"w:hRule", place == TablePlace::in_flow ? "exact" : "atLeast"}})
            .close();
      }
      for (std::size_t c = 0; c < grid.cells[r].size(); ++c) {
        xml_.open("w:tc").open("w:tcPr");
        xml_.leaf("w:tcW", {{"w:w", twips((grid.columns[c + 1] - grid.columns[c]) * scale)},
                            {"w:type", "dxa"}});
        xml_.close();
        const bool keep_face = mode_ == WordMode::preserve;
        const std::vector<TextLine> lines =
            keep_face ? rows_of_text(grid.cells[r][c]) : grid.cells[r][c];
        if (lines.empty()) xml_.leaf("w:p");
        // Kept in place, each line's foot stands where the PDF has it, below the row's top or the
        // line before, at an exact height: a face here taller than the PDF's would otherwise
        // make the row taller, and the text below it or in it would run over what follows.
        double foot = grid.rows[r];
        // The cell's room less its margins.
        const double cell = (grid.columns[c + 1] - grid.columns[c]) * scale - 4;
        for (const TextLine& line : lines) {
          xml_.open("w:p").open("w:pPr");
          if (line.right_to_left) xml_.leaf("w:bidi");
          // Kept in place, a line starts where the PDF's does within its cell: a box holding a
          // picture and its labels, or a caption at its far side, keeps them at their places
          // rather than stacking them all at its left edge over one another.
          double inset = 0;
          if (keep_face) {
            xml_.leaf("w:spacing", {{"w:before", "0"},
                                    {"w:after", "0"},
                                    {"w:line", twips(std::max(1.0, line.foot - foot))},
                                    {"w:lineRule", "exact"}});
            foot = std::max(foot, line.foot);
            inset = std::clamp(line.right_to_left ? grid.columns[c + 1] - 2 - line.box.x1
                                                  : line.box.x0 - grid.columns[c] - 2,
                               0.0, std::max(0.0, cell - (line.box.x1 - line.box.x0)));
            if (inset > 0.5)
              xml_.leaf("w:ind", {{line.right_to_left ? "w:start" : "w:left", twips(inset)}});
          } else {
            xml_.leaf("w:spacing", {{"w:before", "0"}, {"w:after", "0"}});
          }
          xml_.close();
          // The room the line has there, where it is wider than that on the PDF's page.
          const long letters =
              keep_face ? fitted_scale(line, std::min(cell - inset, line.box.x1 - line.box.x0))
                        : 100;
          for (const TextRun& piece : line.runs) run(piece, keep_face, letters);
          xml_.close();
        }
        xml_.close();  // w:tc
      }
      xml_.close();  // w:tr
    }
    xml_.close();  // w:tbl
  }

  // --- preserve ---

  // `grid` with its last row short enough that the paragraph closing the page fits below it: a
  // grid drawn around the whole page leaves no room for it. A row gives up at most half its
  // height; past that the grid is left as it is.
  static PageTable fitted_to_page(const PageTable& grid, const PageBlocks& page) {
    const double overrun = grid.box.y1 + kClosingHeight - page.height;
    if (overrun <= 0 || grid.rows.size() < 2) return grid;
    const double last_row = grid.rows.back() - grid.rows[grid.rows.size() - 2];
    if (overrun > last_row / 2) return grid;
    PageTable fitted = grid;
    fitted.rows.back() -= overrun;
    fitted.box.y1 -= overrun;
    return fitted;
  }

  static Margins margins_of(const PageBlocks& page) {
    PageBox content{1e18, 1e18, -1e18, -1e18};
    for (const PageBlock& block : page.blocks)
      content = content.united(std::visit([](const auto& b) { return b.box; }, block));
    if (content.x0 > content.x1) {
      const double margin = std::min({72.0, page.width / 4, page.height / 4});
      return {margin, margin, margin, margin};
    }
    Margins m;
    m.left = std::clamp(content.x0, 0.0, page.width / 2);
    m.top = std::clamp(content.y0, 0.0, page.height / 2);
    m.right = std::clamp(page.width - content.x1, 0.0, page.width / 2);
    // Half the space below the content: a line that Word sets taller than the PDF does must not
    // push the page's end onto another page.
    m.bottom = std::clamp((page.height - content.y1) / 2, 0.0, page.height / 2);
    return m;
  }

  void section(const PageBlocks& page, const Margins& m) {
    xml_.open("w:sectPr");
    XmlAttributes size = {{"w:w", twips(page.width)}, {"w:h", twips(page.height)}};
    if (page.width > page.height) size.emplace_back("w:orient", "landscape");
    xml_.leaf("w:pgSz", size);
    xml_.leaf("w:pgMar", {{"w:top", twips(m.top)},
                          {"w:right", twips(m.right)},
                          {"w:bottom", twips(m.bottom)},
                          {"w:left", twips(m.left)},
                          {"w:header", "0"},
                          {"w:footer", "0"},
                          {"w:gutter", "0"}});
    xml_.close();
  }

  // A piece of a text block at its place on the page, out of the flow: nothing flows, so a line
  // Word sets otherwise than the PDF does never pushes the rest of the page onto another ("none"
  // lets a table in the flow run past it, as on the PDF's page, where the two never overlap). Its
  // lines break where the PDF's do, each free to run to the page's edge.
  void framed_paragraph(const TextBlock& block, const PageBlocks& page, double line_height) {
    xml_.open("w:p").open("w:pPr");
    // Lines that read right to left start at the frame's right side: the frame runs from the
    // page's left edge to the block's right side (or beyond), so that side stays where it is.
    const bool right_to_left = reads_right_to_left(block.lines);
    const double least = (block.box.x1 - block.box.x0) * 1.1 + block.size;
    const double width = std::max(least, right_to_left ? block.box.x1 : page.width - block.box.x0);
    const double x = right_to_left ? 0.0 : block.box.x0;
    // An exact line height is made up above the letters: the frame starts a line's height above
    // the first line's foot, so that its letters stand where the PDF's do whatever the pitch.
    const double top = std::max(0.0, block.lines.front().foot - line_height);
    xml_.leaf("w:framePr", {{"w:w", twips(width)},
                            {"w:wrap", "none"},
                            {"w:vAnchor", "page"},
                            {"w:hAnchor", "page"},
                            {"w:x", twips(x)},
                            {"w:y", twips(top)}});
    if (right_to_left) xml_.leaf("w:bidi");
    xml_.leaf("w:spacing", {{"w:before", "0"},
                            {"w:after", "0"},
                            {"w:line", twips(line_height)},
                            {"w:lineRule", "exact"}});
    // The lines after the first start where the second does; the first where it does itself.
    const auto start = [&](const TextLine& line) {
      return right_to_left ? block.box.x1 - line.box.x1 : line.box.x0 - block.box.x0;
    };
    const double rest = start(block.lines.size() > 1 ? block.lines[1] : block.lines.front());
    const double first = start(block.lines.front()) - rest;
    XmlAttributes indent = {{right_to_left ? "w:start" : "w:left", twips(std::max(0.0, rest))}};
    if (first > 0.5) indent.emplace_back("w:firstLine", twips(first));
    if (first < -0.5) indent.emplace_back("w:hanging", twips(-first));
    xml_.leaf("w:ind", indent);
    xml_.close();
    runs_of(block.lines, true);
    xml_.close();
  }

  void spacer(double height) {
    xml_.open("w:p").open("w:pPr");
    xml_.leaf(
        "w:spacing",
        {{"w:before", "0"}, {"w:after", "0"}, {"w:line", twips(height)}, {"w:lineRule", "exact"}});
    xml_.open("w:rPr").leaf("w:sz", {{"w:val", "2"}}).close();
    xml_.close().close();
  }

  void preserved_page(const PageBlocks& page, bool last) {
    Margins m = margins_of(page);
    double flow_bottom = m.top;
    // Whether the page has written anything yet (a table, or framed text that needs a
    // paragraph of the flow to stand on, which a table is not).
    bool written = false;
    std::vector<const PageImage*> images;
    for (const PageBlock& block : page.blocks) {
      if (const auto* image = std::get_if<PageImage>(&block)) {
        if (image->picture) images.push_back(image);
      } else if (const auto* grid = std::get_if<PageTable>(&block)) {
        if (grid->box.y0 >= flow_bottom - 1) {
          // An empty paragraph of the gap's height sets it at its place (and keeps it apart from
          // a table just before it, which Word would join it to, and holds the frames before it);
          // a gap of less than a point before a table that opens the page is left out, as the
          // point it would take is what a grid around the whole page does not have to spare.
          const double gap = grid->box.y0 - flow_bottom;
          if (written || gap >= 1) spacer(std::max(1.0, gap));
          const PageTable fitted = fitted_to_page(*grid, page);
          table(fitted, TablePlace::in_flow, 1, grid->box.x0 - m.left);
          flow_bottom = std::max(fitted.box.y1, flow_bottom + 1);
        } else {
          table(*grid, TablePlace::floating, 1);
        }
        written = true;
      } else {
        for (const TextBlock& piece : steady_blocks(std::get<TextBlock>(block)))
          framed_paragraph(
              piece, page,
              piece.lines.size() > 1 ? piece.pitch : std::max(piece.pitch, piece.size));
        written = true;
      }
    }
    // The page's last paragraph follows the flow, and the page's end must leave it room, or it
    // goes onto a page of its own.
    m.bottom = std::clamp(page.height - flow_bottom - kClosingHeight, 0.0, m.bottom);
    // The page's last paragraph: tiny, holding the page's images and ending its section.
    xml_.open("w:p").open("w:pPr");
    xml_.leaf("w:spacing",
              {{"w:before", "0"}, {"w:after", "0"}, {"w:line", "20"}, {"w:lineRule", "exact"}});
    if (!last) section(page, m);
    xml_.open("w:rPr").leaf("w:sz", {{"w:val", "2"}}).close();
    xml_.close();
    for (const PageImage* image : images) drawing(*image->picture, image->box, true);
    xml_.close();
    if (last) section(page, m);
  }

  // --- reflow ---

  StyleRole role_of(const TextBlock& block) const {
    if (block.listed_page) return StyleRole::normal;
    const std::string first = line_text(block.lines.front());
    static const std::string kBullets[] = {
        "\xE2\x80\xA2", "\xE2\x97\xA6", "\xE2\x96\xAA", "\xC2\xB7", "* ", "- ", "\xE2\x80\x93 "};
    for (const std::string& bullet : kBullets)
      if (first.starts_with(bullet)) return StyleRole::list_bullet;
    std::size_t digits = 0;
    while (digits < first.size() && digits < 3 &&
           std::isdigit(static_cast<unsigned char>(first[digits])))
      ++digits;
    if (digits > 0 && digits + 1 < first.size() && (first[digits] == '.' || first[digits] == ')') &&
        first[digits + 1] == ' ' && block.size <= body_size_ * 1.05)
      return StyleRole::list_number;
    if (block.lines.size() <= 3 && body_size_ > 0 && !is_page_number(first) &&
        !lists_pages(block)) {
      const double ratio = block.size / body_size_;
      if (ratio >= 1.5) return StyleRole::heading1;
      if (ratio >= 1.25) return StyleRole::heading2;
      const bool bold = std::all_of(block.lines.begin(), block.lines.end(), [](const TextLine& l) {
        return std::all_of(l.runs.begin(), l.runs.end(), [](const TextRun& r) { return r.bold; });
      });
      if (ratio >= 1.1 || (bold && block.lines.size() == 1 && first.size() < 100 && ratio >= 0.99))
        return StyleRole::heading3;
    }
    return StyleRole::normal;
  }

  // Whether `next`, a page's first paragraph, goes on with `open`, the last of the page before:
  // both body text of one size, the first not ended (no full stop or colon), the second not a
  // new item or sentence (it starts in lower case or in CJK).
  bool carries_on(const TextBlock& open, const TextBlock& next) const {
    if (open.listed_page || next.listed_page) return false;
    if (role_of(open) != StyleRole::normal || role_of(next) != StyleRole::normal) return false;
    if (std::abs(open.size - next.size) > 0.15 * std::max(open.size, 1.0)) return false;
    if (all_fixed_width(open.lines) != all_fixed_width(next.lines)) return false;
    std::u32string end = base::utf8_code_points(line_text(open.lines.back()));
    while (!end.empty() && end.back() == U' ') end.pop_back();
    const std::u32string start = base::utf8_code_points(line_text(next.lines.front()));
    if (end.empty() || start.empty()) return false;
    static const std::u32string kEnds = U".!?:;\u3002\uff01\uff1f\uff1a\uff1b";
    if (kEnds.find(end.back()) != std::u32string::npos) return false;
    const char32_t first = start.front();
    return (first >= U'a' && first <= U'z') || (first >= 0x3400 && first <= 0x9FFF);
  }

  void reflowed_paragraph(const TextBlock& text) {
    const StyleRole role = role_of(text);
    xml_.open("w:p").open("w:pPr").leaf("w:pStyle", {{"w:val", styles_.ids.at(role)}});
    if (text.listed_page) {
      // A table of contents' entry: its page number at the text's right edge, after dots.
      xml_.open("w:tabs")
          .leaf("w:tab", {{"w:val", "right"}, {"w:leader", "dot"}, {"w:pos", twips(text_width_)}})
          .close();
      if (text.listed_indent >= 1)
        xml_.leaf("w:ind", {{"w:left", twips(std::min(text.listed_indent, text_width_ / 3))}});
    }
    if (reads_right_to_left(text.lines)) xml_.leaf("w:bidi");
    xml_.close();
    runs_of(text.lines, false);
    if (text.listed_page) {
      xml_.open("w:r").leaf("w:tab").close();
      run(*text.listed_page, false);
    }
    xml_.close();
  }

  // The pages' blocks in one flow: running heads and page numbers left out, a table of contents'
  // rows as its entries, and a paragraph that a page's end breaks carried on into the next page's
  // first.
  void reflowed(std::vector<PageBlocks> pages) {
    // Found before the entries are: a running head's title with the page's number beside it
    // reads like an entry, which would take the number out of the running matter.
    const std::vector<std::vector<bool>> heads = running_matter(pages);
    for (std::size_t p = 0; p < pages.size(); ++p)
      gather_contents_entries(pages[p], running_titles(pages[p], heads[p]));
    const double width = pages.empty() ? 595 : pages.front().width;
    const double height = pages.empty() ? 842 : pages.front().height;
    const double margin = std::min({kReflowMargin, width / 6, height / 6});
    const double text_width = width - 2 * margin;
    const double text_height = height - 2 * margin;
    text_width_ = text_width;
    const std::vector<std::vector<bool>> running = running_matter(pages);
    // The last paragraph, not yet written: the next page may carry it on.
    TextBlock open;
    bool is_open = false;
    const auto close_open = [&] {
      if (is_open) reflowed_paragraph(open);
      is_open = false;
    };
    for (std::size_t p = 0; p < pages.size(); ++p) {
      bool page_start = true;
      for (std::size_t b = 0; b < pages[p].blocks.size(); ++b) {
        const PageBlock& block = pages[p].blocks[b];
        if (running[p][b]) continue;
        if (const auto* image = std::get_if<PageImage>(&block)) {
          if (!image->picture) continue;
          close_open();
          const double w = image->box.x1 - image->box.x0;
          const double h = image->box.y1 - image->box.y0;
          const double scale =
              std::min({1.0, text_width / std::max(w, 1.0), text_height / std::max(h, 1.0)});
          xml_.open("w:p");
          drawing(*image->picture, image->box, false, scale);
          xml_.close();
        } else if (const auto* grid = std::get_if<PageTable>(&block)) {
          close_open();
          const double grid_width = grid->box.x1 - grid->box.x0;
          table(*grid, TablePlace::reflowed, std::min(1.0, text_width / std::max(grid_width, 1.0)));
          xml_.leaf("w:p");
        } else {
          const auto& text = std::get<TextBlock>(block);
          if (page_start && is_open && carries_on(open, text)) {
            open.lines.insert(open.lines.end(), text.lines.begin(), text.lines.end());
          } else {
            close_open();
            open = text;
            is_open = true;
          }
        }
        page_start = false;
      }
    }
    close_open();
    const RunningEnds ends = running_ends(pages, running);
    if (ends.head) header_ = running_part("w:hdr", *ends.head);
    if (ends.foot) footer_ = running_part("w:ftr", *ends.foot);
    xml_.open("w:sectPr");
    if (header_)
      xml_.leaf("w:headerReference", {{"w:type", "default"}, {"r:id", kHeaderRelationship}});
    if (footer_)
      xml_.leaf("w:footerReference", {{"w:type", "default"}, {"r:id", kFooterRelationship}});
    xml_.leaf("w:pgSz", {{"w:w", twips(width)}, {"w:h", twips(height)}});
    xml_.leaf("w:pgMar", {{"w:top", twips(margin)},
                          {"w:right", twips(margin)},
                          {"w:bottom", twips(margin)},
                          {"w:left", twips(margin)},
                          {"w:header", twips(margin / 2)},
                          {"w:footer", twips(margin / 2)},
                          {"w:gutter", "0"}});
    xml_.close();
  }

  // A header or footer part (`tag` w:hdr or w:ftr) of one paragraph: the running head's title,
  // in the middle or at the start, and the document's own page number at the end (or alone, in
  // the middle or at the end), as the PDF's pages have them.
  std::string running_part(std::string_view tag, const RunningEnd& end) {
    XmlWriter body = std::move(xml_);
    xml_ = XmlWriter();
    xml_.open(tag, {{"xmlns:w", kWordNamespace}, {"xmlns:r", kRelationshipNamespace}});
    xml_.open("w:p").open("w:pPr");
    const bool title = !end.title.empty();
    if (title && end.numbered) {
      xml_.open("w:tabs");
      if (end.centred) xml_.leaf("w:tab", {{"w:val", "center"}, {"w:pos", twips(text_width_ / 2)}});
      xml_.leaf("w:tab", {{"w:val", "right"}, {"w:pos", twips(text_width_)}});
      xml_.close();
    } else {
      xml_.leaf("w:jc", {{"w:val", end.centred ? "center" : (title ? "left" : "right")}});
    }
    xml_.close();  // w:pPr
    if (title && end.numbered && end.centred) xml_.open("w:r").leaf("w:tab").close();
    for (const TextRun& piece : end.title) run(piece, false);
    if (end.numbered) {
      if (title) xml_.open("w:r").leaf("w:tab").close();
      xml_.open("w:fldSimple", {{"w:instr", " PAGE "}})
          .open("w:r")
          .open("w:t")
          .text("1")
          .close()
          .close()
          .close();
    }
    std::string part = xml_.take();
    xml_ = std::move(body);
    return part;
  }

  const std::vector<PictureFile>& pictures_;
  WordMode mode_;
  const WordStyles& styles_;
  double body_size_;
  FaceWidths* widths_;
  XmlWriter xml_;
  std::uint64_t characters_ = 0;
  std::size_t drawing_count_ = 0;
  // The width of a re-flowed page's text, in points.
  double text_width_ = 0;
  std::optional<std::string> header_;
  std::optional<std::string> footer_;
};

}  // namespace

std::string picture_relationship(std::size_t index) {
  return "rIdPicture" + std::to_string(index + 1);
}

WordBody word_document(const std::vector<PageBlocks>& pages,
                       const std::vector<PictureFile>& pictures, WordMode mode,
                       const WordStyles& styles, double body_size, FaceWidths* widths) {
  return DocumentWriter(pictures, mode, styles, body_size, widths).write(pages);
}

}  // namespace wendle::standin
