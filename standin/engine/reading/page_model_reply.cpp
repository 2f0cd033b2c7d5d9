#include "standin/engine/reading/page_model_reply.hpp"

#include "standin/engine/fonts/document_font_asset_id.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// Without the optional reason for display: said five times over by every unit, it made the page
// model of a page of thousands of single letters larger than a client accepts.
void set_unsupported(v2::DtoEditorTextPropertyCapability& capability) {
  capability.set_status("unsupported");
}

void set_text(v2::DtoEditorFontAssetPostscriptNameChoice& out, const std::string& text) {
  if (text.empty()) {
    out.mutable_case_1();
  } else {
    out.set_case_2(text);
  }
}

// The font as far as the engine knows it: its name and its look, read from its descriptor.
void fill_source_font(const PageFont& font, v2::DtoEditorSourceFontIdentity& out) {
  set_text(*out.mutable_family(), font.name());
  out.mutable_localized_family()->mutable_case_1();
  set_text(*out.mutable_postscript_name(), font.name());
  out.mutable_style()->mutable_case_1();
  out.mutable_weight()->set_case_2(font.look().bold ? 700 : 400);
  out.set_category(font.look().serif ? "latin_serif" : "latin_sans");
  out.set_confidence("low");
  out.mutable_evidence()->add_items("font_descriptor");
  out.mutable_raw_names()->add_items(font.name());
  out.set_display_name(font.name());
  out.set_member_count(1);
  out.set_mixed(false);
}

// Edited text is written in the unit's own font; the asset id is that of its program when a web
// view can load it.
void fill_font_resolution(const PageFont& font, const v2::SnapshotRef& snapshot,
                          v2::DtoEditorFontResolution& out) {
  out.set_mode("source_passthrough");
  out.set_asset_id(document_font_asset_id(
      {snapshot.session_id(), snapshot.artifact_revision_id(), *font.web_program()}));
  out.set_reason_code("source_font_program");
  out.set_decision_version(snapshot.artifact_revision_id());
}

}  // namespace

void fill_box(const PageBox& box, v2::DtoEditorEditableTextUnitBbox& out) {
  out.set_x0(box.x0);
  out.set_y0(box.y0);
  out.set_x1(box.x1);
  out.set_y1(box.y1);
}

void fill_text_unit(const TextUnit& unit, v2::DtoEditorEditableTextUnit& out) {
  out.set_unit_id(unit.unit_id);
  out.set_text(unit.text);
  fill_box(unit.bbox, *out.mutable_bbox());
  out.mutable_origin()->set_item_1(unit.origin_x);
  out.mutable_origin()->set_item_2(unit.origin_y);
  out.mutable_direction()->set_item_1(unit.direction_x);
  out.mutable_direction()->set_item_2(unit.direction_y);
  out.set_font_name(unit.font ? unit.font->name() : std::string());
  // The engine writes edited text in the unit's own font and encoding.
  out.set_source_reencode_available(true);
  out.set_writing_mode(0);
  out.mutable_character_spacing()->set_case_2(unit.character_spacing);
  out.set_font_size(unit.font_size);
  out.set_color(unit.color);
  auto& update = *out.mutable_capabilities()->add_items();
  update.set_operation("update");
  update.set_mode("native");
  auto& properties = *out.mutable_property_capabilities();
  set_unsupported(*properties.mutable_position());
  set_unsupported(*properties.mutable_angle());
  set_unsupported(*properties.mutable_font_size());
  set_unsupported(*properties.mutable_color());
  set_unsupported(*properties.mutable_opacity());
}

void fill_page_payload(const PageTextModel& model, const v2::SnapshotRef& snapshot,
                       v2::DtoEditorPagePayload& page) {
  page.set_width(model.width);
  page.set_height(model.height);
  page.set_rotation(model.rotation);
  page.mutable_observed_text_spans();
  auto& units = *page.mutable_editable_text_units();
  for (const TextUnit& unit : model.units) {
    auto& out = *units.add_items();
    fill_text_unit(unit, out);
    if (!unit.font) continue;
    fill_source_font(*unit.font, *out.mutable_source_font()->mutable_case_2());
    if (unit.font->web_program())
      fill_font_resolution(*unit.font, snapshot, *out.mutable_font_resolution());
  }
  page.mutable_editable_images();
}

}  // namespace wendle::standin
