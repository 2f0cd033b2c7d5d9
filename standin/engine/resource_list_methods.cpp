/*
 * Registers three list handlers that ignore their requests and always answer OK. They share no
 * state and capture nothing, so the table is all that registration needs.
 */
#include "standin/engine/resource_list_methods.hpp"

#include "kelvor/sidecar/v2/resources.grpc.pb.h"

namespace wendle::standin {

namespace v2 = kelvor::sidecar::v2;

void add_resource_list_methods(MethodTable& table) {
  // The reply is left as it was handed in, without a field being set.
  table.emplace(
      path_of<v2::ResourceService>("ListFonts"),
      typed_method<v2::EmptyResourceRequest, v2::FontListReply>(
          [](const v2::EmptyResourceRequest&, v2::FontListReply&) { return grpc::Status::OK; }));
  table.emplace(path_of<v2::ResourceService>("ListSystemFonts"),
                typed_method<v2::EmptyResourceRequest, v2::SystemFontListReply>(
                    [](const v2::EmptyResourceRequest&, v2::SystemFontListReply&) {
                      return grpc::Status::OK;
                    }));
  table.emplace(path_of<v2::ResourceService>("SearchIcons"),
                typed_method<v2::IconSearchRequest, v2::DtoIconifySearchResult>(
                    [](const v2::IconSearchRequest&, v2::DtoIconifySearchResult& reply) {
                      // The lists are touched so that they are present though empty, and case_1 of
                      // the next offset is the null choice, which says that no further results
                      // follow.
                      reply.mutable_items();
                      reply.mutable_next_offset()->mutable_case_1();
                      reply.mutable_translated_terms();
                      reply.set_unmapped_chinese(false);
                      return grpc::Status::OK;
                    }));
}

}  // namespace wendle::standin
