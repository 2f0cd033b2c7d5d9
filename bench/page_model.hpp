// The large page-model reply the benchmarks share: thousands of editable text units and observed
// text spans, as the engine answers for a dense page. Every member and allowed value that the
// schema's bridge options require of a reply is filled in, so the same page serves the message
// code benchmark and the JSON bridge benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "protocol/messages/models.hpp"

namespace wendle::bench {

// Builds one page reply entirely in memory, with every value computed from a unit or span index,
// so each call gives an equal page and runs can be compared. The page function fills four lists in
// turn, calling one helper per text unit and one per span, then moves the finished page into the
// reply. The helpers share no state beyond the word table that both kinds of text draw on. Units
// and the source order are tied only by the id text, "u-" plus the index, which both sides build
// separately and must keep alike.
inline constexpr int kPageTextUnits = 4000;
inline constexpr int kPageObservedSpans = 2000;

namespace page_model_detail {

namespace v2 = protocol::v2;

// Picks six words by stepping three places at a time through the eight-word table. As 3 and 8
// share no factor, no word repeats within one text: i = 0 takes entries 0, 3, 6, 1, 4, 7. Texts
// recur every eight indexes. The index must not be negative, since the remainder would then point
// before the table.
inline std::string unit_text(int i) {
  // Mostly Latin text with some accented and CJK characters, as pages carry.
  static const char* const words[] = {
      "Invoice",    "total", "\xC3\xA9t\xC3\xA9", "amount", "\xE4\xB8\xAD\xE6\x96\x87", "of",
      "2024-03-18", "page"};
  std::string text;
  for (int w = 0; w < 6; ++w) {
    if (w > 0) text += ' ';
    text += words[(i + w * 3) % 8];
  }
  return text;
}

// The schema gives each coordinate pair its own type, all with the same two members, so the caller
// must name the type wanted; it can't be deduced from two doubles.
template <class Tuple>
Tuple point(double x, double y) {
  return Tuple{.item_1 = x, .item_2 = y};
}

inline v2::DtoEditorEditableTextUnit text_unit(int i) {
  using Unit = v2::DtoEditorEditableTextUnit;
  // Lays units out in rows of 20. The row comes from integer division, so i = 43 is column 3, row
  // 2, giving x = 112.5 and y = 54.5. The steps are smaller than the 80.25 by 10.5 box, so
  // neighbouring boxes overlap while each unit keeps its own position.
  const double x = 36.0 + (i % 20) * 25.5;
  const double y = 48.0 + (i / 20) * 3.25;
  // The two capability values are copied into the property list below: angle takes the limited
  // one, which carries a reason, and the other four take the supported one, whose reason is left
  // at its default.
  v2::DtoEditorTextPropertyCapability supported{.status = "editable"};
  v2::DtoEditorTextPropertyCapability limited{.status = "review_required", .reason = "font_subset"};
  // Designated initializers must follow the order in which the members are declared. The font
  // choices select their alternative by position, which stays unambiguous even if two alternatives
  // had the same type. A few fields vary with the index: the re-encodable flag is true for every
  // third unit, the font size cycles through 9.5, 10.5, 11.5 and 12.5, and the colour's lowest
  // byte runs from 0x20 to 0x26. The selection quad goes round the corners of the bounding box
  // from (x, y), so a change to the box size must be made in both places.
  return Unit{
      .unit_id = "u-" + std::to_string(i),
      .text = unit_text(i),
      .bbox = v2::DtoEditorEditableTextUnitBbox{.x0 = x, .y0 = y, .x1 = x + 80.25, .y1 = y + 10.5},
      .origin = point<v2::DtoEditorEditableTextUnitOriginTuple>(x, y + 8.0),
      .direction = point<v2::DtoEditorEditableTextUnitDirectionTuple>(1.0, 0.0),
      .font_name = "Helvetica-Bold",
      .source_font =
          v2::DtoEditorEditableTextUnitSource_fontChoice{
              .value = v2::DtoEditorEditableTextUnitSource_fontChoice::Value{std::in_place_index<
                  v2::DtoEditorEditableTextUnitSource_fontChoice::Value::case_1>}},
      .pdf_font =
          v2::DtoEditorEditableTextUnitPdf_fontChoice{
              .value =
                  v2::DtoEditorEditableTextUnitPdf_fontChoice::Value{
                      std::in_place_index<
                          v2::DtoEditorEditableTextUnitPdf_fontChoice::Value::case_2>,
                      v2::DtoEditorPdfFontResource{.subtype = "TrueType",
                                                   .embedded_program = true,
                                                   .source_reencodable = i % 3 == 0,
                                                   .subset = true,
                                                   .resource_count = 1}}},
      .font_resolution = v2::DtoEditorFontResolution{.mode = "source_passthrough",
                                                     .asset_id = "",
                                                     .reason_code = "source_font_embedded",
                                                     .decision_version = "1"},
      .source_reencode_available = true,
      .writing_mode = 0,
      .font_size = 9.5 + (i % 4),
      .color = 0x202020u + static_cast<std::uint32_t>(i % 7),
      .opacity = 1.0,
      .capabilities =
          v2::DtoEditorEditableTextUnitCapabilitiesList{
              .items = {{.operation = "replace_text", .mode = "native"},
                        {.operation = "move", .mode = "native"}}},
      .property_capabilities =
          v2::DtoEditorEditableTextUnitProperty_capabilities{.position = supported,
                                                             .angle = limited,
                                                             .font_size = supported,
                                                             .color = supported,
                                                             .opacity = supported},
      .selection_quad =
          v2::DtoEditorEditableTextUnitSelection_quadTuple{
              .item_1 = point<v2::DtoEditorEditableTextUnitSelection_quadTupleItem1Tuple>(x, y),
              .item_2 =
                  point<v2::DtoEditorEditableTextUnitSelection_quadTupleItem2Tuple>(x + 80.25, y),
              .item_3 = point<v2::DtoEditorEditableTextUnitSelection_quadTupleItem3Tuple>(x + 80.25,
                                                                                          y + 10.5),
              .item_4 =
                  point<v2::DtoEditorEditableTextUnitSelection_quadTupleItem4Tuple>(x, y + 10.5)},
  };
}

// Takes the text of the next index, so span 0 reads like unit 1. Each span sits half a unit right
// of and a quarter below the one before: span 10 has its box from (5, 2.5) to (65, 13.5). Its
// origin is the box's first corner, unlike a text unit's, which lies 8 further along y.
inline v2::DtoEditorPagePayloadObserved_text_spansItem observed_span(int i) {
  return {
      .text = unit_text(i + 1),
      .bbox =
          v2::DtoEditorPagePayloadObserved_text_spansItemBbox{
              .x0 = i * 0.5, .y0 = i * 0.25, .x1 = i * 0.5 + 60.0, .y1 = i * 0.25 + 11.0},
      .origin =
          point<v2::DtoEditorPagePayloadObserved_text_spansItemOriginTuple>(i * 0.5, i * 0.25),
      .direction = point<v2::DtoEditorPagePayloadObserved_text_spansItemDirectionTuple>(1.0, 0.0),
      .font_name = "Times-Roman",
      .font_size = 11.0,
      .color = 0,
      .text_source_kind = "content_stream",
      .read_only_reason = "not_editable_source",
      .visibility_status = "visible",
      .visibility_reason_code = "painted"};
}

}  // namespace page_model_detail

// The page: kPageTextUnits editable text units, kPageObservedSpans observed spans, a source order
// over every fourth unit and an empty image list.
inline protocol::v2::DtoEditorPageResult page_model() {
  namespace v2 = protocol::v2;
  using namespace page_model_detail;
  v2::DtoEditorPagePayload page{.width = 595.28, .height = 841.89, .rotation = 0.0};
  // Emplacing creates the optional list and returns a reference to it. The reference holds while
  // the page stays in place, so the page is moved only after all the lists are filled.
  auto& units = page.editable_text_units.emplace().items;
  for (int i = 0; i < kPageTextUnits; ++i) units.push_back(text_unit(i));
  auto& spans = page.observed_text_spans.emplace().items;
  for (int i = 0; i < kPageObservedSpans; ++i) spans.push_back(observed_span(i));
  auto& order = page.source_order.emplace().items;
  // Gives 1000 entries, "u-0" to "u-3996". Stepping within the unit count ensures that each target
  // id names a unit pushed above.
  for (int i = 0; i < kPageTextUnits; i += 4) {
    order.push_back({.target_id = "u-" + std::to_string(i), .domain = "text", .kind = "text"});
  }
  // Emplaced but left without items, so the list is present and empty rather than absent.
  page.editable_images.emplace();
  // Moving hands over the long lists instead of copying thousands of units and spans.
  return {.revision = "rev-8f14e45fceea167a5a36dedd4bea2543", .page = std::move(page)};
}

}  // namespace wendle::bench
