#include "standin/engine/reading/page_model_reply.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

void set_unsupported(v2::DtoEditorTextPropertyCapability& capability) {
  capability.set_status("unsupported");
  capability.set_reason("only the text of this unit can be changed");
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

void fill_page_payload(const PageTextModel& model, v2::DtoEditorPagePayload& page) {
  page.set_width(model.width);
  page.set_height(model.height);
  page.set_rotation(model.rotation);
  page.mutable_observed_text_spans();
  auto& units = *page.mutable_editable_text_units();
  for (const TextUnit& unit : model.units) fill_text_unit(unit, *units.add_items());
  page.mutable_editable_images();
}

}  // namespace wendle::standin
