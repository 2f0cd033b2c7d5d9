#include "services/reports/report_document.hpp"

#include "base/json_writer.hpp"

namespace wendle::services::reports {

std::string report_document(const types::ReportInput& input, std::string_view app_version) {
  base::JsonWriter writer(input.details.size() + 160);
  writer.begin_object();
  writer.key("appVersion");
  writer.string_value(app_version);
  writer.key("details");
  writer.string_value(input.details);
  writer.key("id");
  writer.string_value(input.id);
  // The maker files reports by the platform the product family ships on.
  writer.key("platform");
  writer.string_value("windows");
  writer.key("stage");
  writer.string_value(input.stage);
  writer.end_object();
  return std::move(writer).take();
}

}  // namespace wendle::services::reports
