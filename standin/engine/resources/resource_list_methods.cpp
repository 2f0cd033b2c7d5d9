#include "standin/engine/resources/resource_list_methods.hpp"

#include "base/utf8.hpp"
#include "kelvor/sidecar/v2/resources.pb.h"
#include "platform/system_font_folders.hpp"
#include "platform/system_font_list.hpp"
#include "standin/engine/fonts/font_catalog.hpp"
#include "standin/engine/protocol/protocol_services.hpp"

namespace wendle::standin {

namespace v2 = kelvor::sidecar::v2;

namespace {

// The installed fonts, found, ordered, capped and named by the shell's own code, so that every id
// listed here is one the shell's import finds again. Names come from the file name alone.
void list_system_font_candidates(v2::SystemFontListReply& reply) {
  const auto folders = platform::system_font_folders(platform::UserFolders::from_environment());
  for (const auto& path : platform::list_system_fonts(folders)) {
    const std::string name = base::lossy_utf8(path.stem().string());
    auto& font = *reply.add_fonts();
    font.set_font_id(platform::system_font_id(path));
    font.set_family(name);
    font.set_display_name(name);
    font.mutable_aliases();
    font.set_cjk_preferred(false);
    font.set_category("other");
  }
}

}  // namespace

void add_resource_list_methods(MethodTable& table) {
  table.emplace(path_of<services::ResourceService>("ListFonts"),
                typed_method<v2::EmptyResourceRequest, v2::FontListReply>(
                    [](const v2::EmptyResourceRequest&, v2::FontListReply& reply) {
                      list_catalog_fonts(reply);
                      return grpc::Status::OK;
                    }));
  table.emplace(path_of<services::ResourceService>("ListSystemFonts"),
                typed_method<v2::EmptyResourceRequest, v2::SystemFontListReply>(
                    [](const v2::EmptyResourceRequest&, v2::SystemFontListReply& reply) {
                      list_system_font_candidates(reply);
                      return grpc::Status::OK;
                    }));
}

}  // namespace wendle::standin
