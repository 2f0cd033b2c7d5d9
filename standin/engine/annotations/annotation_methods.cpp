/*
 * Answers two annotation methods: one lists the annotations read from a stored document revision,
 * the other runs a command on the shared stamp library. Both check the caller's snapshot against
 * the session store before doing any work, and return the refusal if that fails. Listing is
 * registered as a plain typed method, while stamp management goes through the wrapper for changing
 * methods.
 */
#include "standin/engine/annotations/annotation_methods.hpp"

#include "kelvor/sidecar/v2/annotations.pb.h"
#include "standin/engine/annotations/document_annotations.hpp"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/sessions/revision_check.hpp"
#include "standin/engine/sessions/snapshot_check.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

grpc::Status list_annotations(const SessionStore& sessions,
                              const v2::AnnotationListRequest& request,
                              v2::DtoAnnotationList& reply) {
  // Checks the snapshot and yields its page count in one step; an error from it is returned to the
  // caller as it is.
  auto page_count = kept_snapshot_page_count(sessions, request.snapshot());
  if (!page_count) return page_count.error();
  // Pages count from zero: with three pages, 0 to 2 pass and 3 is refused. A request without a
  // page covers the whole document.
  if (request.has_page() && request.page() >= *page_count) {
    return refusal(grpc::StatusCode::OUT_OF_RANGE, "no such page", "editor_page_out_of_range", {},
                   "page");
  }
  // Selects the field so that it is present in the reply, though nothing is put in it. The same is
  // done for the items, which may stay empty.
  reply.mutable_glyphs();
  reply.set_schema_version("annotation/4");
  reply.set_artifact_revision_id(request.snapshot().artifact_revision_id());
  reply.mutable_items();
  // A document qpdf cannot read has none.
  auto kept =
      sessions.kept(request.snapshot().session_id(), request.snapshot().artifact_revision_id());
  // A revision that is no longer kept and a document that cannot be read both lead to an empty
  // list, not to an error.
  auto items = kept ? read_document_annotations(
                          all_bytes(*kept->content),
                          request.has_page() ? std::optional(request.page()) : std::nullopt)
                    : std::nullopt;
  for (auto& item : items.value_or(std::vector<v2::DtoNativeAnnotation>{}))
    *reply.mutable_items()->add_items() = std::move(item);
  return grpc::Status::OK;
}

// The library is not part of a document, but the caller confirms the revision it works on, as
// every changing call does.
ChangeOutcome<v2::DtoStampLibrary> manage_stamps(const SessionStore& sessions, StampLibrary& stamps,
                                                 const v2::StampRequest& request) {
  const auto& context = request.context();
  // Comes first, so that the command's own revision is compared below with a snapshot that has
  // already passed this check.
  if (auto conflict = revision_conflict(sessions, context)) return std::unexpected(*conflict);
  const std::string& current = context.snapshot().artifact_revision_id();
  // The command names a revision of its own besides the one in the context, and the two must
  // match.
  if (request.command().expected_revision() != current) {
    auto refused = revision_conflict_refusal(context, current);
    // Points the refusal at the command's field and reports the revision the command expected, so
    // the caller can tell which of the two was wrong.
    refused.detail.set_field("command.expected_revision");
    refused.detail.set_expected_revision(request.command().expected_revision());
    return std::unexpected(std::move(refused));
  }
  // Reached only after both revision checks, so a refused call leaves the library untouched.
  auto library = stamps.run(request.command(), context.request_id());
  if (!library) return std::unexpected(library.error());
  return Change<v2::DtoStampLibrary>{std::move(*library), std::nullopt};
}

}  // namespace

// The handlers capture the session store and the stamp library by value, so the shared pointer to
// the library keeps it alive for as long as the table holds the method.
void add_annotation_methods(MethodTable& table, const ChangingStores& changing,
                            std::shared_ptr<StampLibrary> stamps) {
  table.emplace(path_of<services::AnnotationService>("ListAnnotations"),
                typed_method<v2::AnnotationListRequest, v2::DtoAnnotationList>(
                    [sessions = changing.sessions](const v2::AnnotationListRequest& request,
                                                   v2::DtoAnnotationList& reply) {
                      return list_annotations(*sessions, request, reply);
                    }));
  add_changing_method<services::AnnotationService, v2::StampRequest, v2::DtoStampLibrary>(
      table, "ManageStamps", changing,
      [sessions = changing.sessions, stamps](const v2::StampRequest& request) {
        return manage_stamps(*sessions, *stamps, request);
      });
}

}  // namespace wendle::standin
