// The source operations: deleting a source in two steps, and inspecting, previewing and committing
// the text of a source whose characters have no known Unicode mapping.
#include <string>
#include <utility>

#include "editor/codec/bridge_json.hpp"
#include "editor/router/route_arguments.hpp"
#include "editor/router/route_operation.hpp"
#include "editor/router/routes/editing_body_members.hpp"
#include "editor/router/routes/editing_operations.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;
using Editing = v2::rpc::EditingService;

// The members that name one source of a page: "page", "sourceId", then "revision" (the revision
// of the page's source index, not the expected artifact revision).
struct SourceOnPage {
  // Filled only by source_on_page, which returns the struct once all three members have been read,
  // so the zero is never sent as a default.
  std::uint32_t page = 0;
  std::string source_id;
  // Sent as source_revision next to the snapshot or context of the target; the two are not
  // compared here.
  std::string source_revision;
};

// Reads the members one after the other and stops at the first failure. A body lacking both "page"
// and "sourceId" is therefore answered with the error for "page".
base::Result<SourceOnPage> source_on_page(const base::JsonValue& body) {
  auto page = required_json_page(body, "page");
  if (!page) return base::fail(std::move(page.error()));
  auto source_id = router::required_json_string(body, "sourceId");
  if (!source_id) return base::fail(std::move(source_id.error()));
  auto revision = router::required_json_string(body, "revision");
  if (!revision) return base::fail(std::move(revision.error()));
  return SourceOnPage{*page, std::move(*source_id), std::move(*revision)};
}

}  // namespace

// First step of the deletion. It names the source by page, id and revision under the operation
// context; the commit step repeats none of these and refers to the deletion by confirmation id
// alone.
base::Result<codec::ReplyText> route_source_delete_prepare(const EditingTarget& target,
                                                           const base::JsonValue& body) {
  auto source = source_on_page(body);
  if (!source) return base::fail(std::move(source.error()));
  // The strings are moved out of the parsed source, so it must not be read again after this.
  const v2::SourceDeletePrepareRequest request{
      .context = target.context,
      .page = source->page,
      .source_id = std::move(source->source_id),
      .source_revision = std::move(source->source_revision)};
  return run_route_call<Editing::PrepareSourceDelete>(target.client, request, target.deadline);
}

// Second step of the deletion. Nothing is kept between the steps in this process's route code: the
// caller has to bring the confirmation id in the body.
base::Result<codec::ReplyText> route_source_delete_commit(const EditingTarget& target,
                                                          const base::JsonValue& body) {
  auto confirmation_id = router::required_json_string(body, "confirmationId");
  if (!confirmation_id) return base::fail(std::move(confirmation_id.error()));
  // The flag has to be present, but its value is not judged here: false is sent on as false rather
  // than refused.
  const auto confirmed = required_json_bool(body, "confirmed");
  if (!confirmed) return base::fail(confirmed.error());
  const v2::SourceDeleteCommitRequest request{.context = target.context,
                                              .confirmation_id = std::move(*confirmation_id),
                                              .confirmed = *confirmed};
  return run_route_call<Editing::CommitSourceDelete>(target.client, request, target.deadline);
}

// Takes the same three members as the delete preparation but sends them with the snapshot instead
// of the operation context, as the text preflight and the source checks do.
base::Result<codec::ReplyText> route_unicode_inspect(const EditingTarget& target,
                                                     const base::JsonValue& body) {
  auto source = source_on_page(body);
  if (!source) return base::fail(std::move(source.error()));
  const v2::UnicodeInspectRequest request{.snapshot = target.snapshot,
                                          .page = source->page,
                                          .source_id = std::move(source->source_id),
                                          .source_revision = std::move(source->source_revision)};
  return run_route_call<Editing::InspectUnicode>(target.client, request, target.deadline);
}

// Unlike the inspection, which picks single members, this converts the whole body into the
// command, so the codec decides which bodies are accepted and its error is the answer when it
// refuses one.
base::Result<codec::ReplyText> route_unicode_preview(const EditingTarget& target,
                                                     const base::JsonValue& body) {
  auto command = codec::bridge_from_json<v2::DtoUnknownUnicodePreviewRequest>(body);
  if (!command) return base::fail(std::move(command.error()));
  const v2::UnicodePreviewRequest request{.context = target.context,
                                          .command = std::move(*command)};
  return run_route_call<Editing::PreviewUnicode>(target.client, request, target.deadline);
}

// Refers to an earlier preview by its id; the previewed command itself is not sent again.
base::Result<codec::ReplyText> route_unicode_commit(const EditingTarget& target,
                                                    const base::JsonValue& body) {
  auto preview_id = router::required_json_string(body, "previewId");
  if (!preview_id) return base::fail(std::move(preview_id.error()));
  // "previewId" can fail the request, but the read of "acceptWarnings" has no error path, so that
  // member never stops a commit here.
  const v2::UnicodeCommitRequest request{.context = target.context,
                                         .preview_id = std::move(*preview_id),
                                         .accept_warnings = json_flag(body, "acceptWarnings")};
  return run_route_call<Editing::CommitUnicode>(target.client, request, target.deadline);
}

}  // namespace wendle::editor::router
