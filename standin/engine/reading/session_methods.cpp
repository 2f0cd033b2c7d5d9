/*
 * Puts OpenSession, CreateBlank and GetSession into the method table, all working on one shared
 * SessionStore. Opening and creating both refuse an empty request id, then settle on a source
 * text, content and page count and pass these to the store's open. That call gives either the
 * summary to send back or nothing, which is answered as a request id used with another input.
 * GetSession only looks up a summary by session id.
 */
#include "standin/engine/reading/session_methods.hpp"

#include "kelvor/sidecar/v2/sessions.pb.h"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/reading/document_file.hpp"
#include "standin/engine/reading/page_text_units.hpp"
#include "standin/engine/reading/pdf_document.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// The source text of a blank session: a path is always absolute, so it never equals this.
constexpr std::string_view kBlankSource = "blank document";

// Each reason gets its own error code, while all of them point at the authorized_pdf_path field.
// The damaged case leaves the switch for the return at the end, which also covers any value the
// switch does not name, so every path returns a status.
grpc::Status refused_document(PdfRefusal why) {
  switch (why) {
    case PdfRefusal::not_a_pdf:
      return refusal(grpc::StatusCode::INVALID_ARGUMENT, "the file is not a PDF document",
                     "editor_document_not_pdf", {}, "authorized_pdf_path");
    case PdfRefusal::password_required:
      return refusal(grpc::StatusCode::FAILED_PRECONDITION,
                     "the document needs a password to be opened",
                     "editor_document_password_required", {}, "authorized_pdf_path");
    case PdfRefusal::damaged:
      break;
  }
  return refusal(grpc::StatusCode::INVALID_ARGUMENT, "the document is damaged beyond repair",
                 "editor_document_damaged", {}, "authorized_pdf_path");
}

// Finds the content in one of three ways, tried in this order: a request id already opened, a
// scripted size, then the file itself. Each way must set the source text, because the store is
// given it together with the request id. Nothing reaches the store until the file has been read
// and its pages counted, so a refused file opens no session.
grpc::Status open_session(SessionStore& sessions, const v2::OpenSessionRequest& request,
                          const CallScript& script, v2::SessionSummary& reply) {
  const std::string& request_id = request.request_id();
  if (request_id.empty()) {
    return refusal(grpc::StatusCode::INVALID_ARGUMENT, "the request carries no request id",
                   "editor_request_invalid", {}, "request_id");
  }
  // These defaults are what a repeated call passes on: no content and one page. Only the source
  // text is rebuilt for it, and it must be built exactly as in the first call. For example, a
  // scripted size of 5000 gives "generated 5000" in both branches.
  SharedContent content;
  std::uint32_t pages = 1;
  std::string source;
  if (sessions.opened(request_id)) {
    // A repeated call answers from the first, whatever the file holds by now.
    source = script.document_bytes ? "generated " + std::to_string(*script.document_bytes)
                                   : request.authorized_pdf_path();
  } else if (script.document_bytes) {
    // Generated bytes are not read as a PDF here, so the page count stays at its default of 1.
    content = generated_content(*script.document_bytes);
    source = "generated " + std::to_string(*script.document_bytes);
  } else {
    // The request id and the field name go along with the path, and a failed read ends the call
    // with the status made from its error.
    auto bytes =
        read_document_file(request.authorized_pdf_path(), request_id, "authorized_pdf_path");
    if (!bytes) return status_of(bytes.error());
    // The bytes are moved into shared content first, because the page count is taken from that
    // same content object and not from a separate copy.
    content = stored_content(std::move(*bytes));
    // qpdf's page tree decides; bytes it cannot read are refused, so that no session is opened
    // on a document nothing can be done with. What it read stays with the revision for its pages.
    auto counted = open_revision_reading(*content);
    // The error side holds a PdfRefusal, which becomes the status the caller sees; the value side
    // is the page count.
    if (!counted) return refused_document(counted.error());
    pages = *counted;
    source = request.authorized_pdf_path();
  }
  // The content is moved away here and must not be used afterwards. An empty result means that the
  // id already belongs to another source.
  auto summary = sessions.open(request_id, source, std::move(content), pages);
  if (!summary) {
    return refusal(grpc::StatusCode::INVALID_ARGUMENT, "the request id was used with another input",
                   "editor_request_id_reused", request_id, "request_id");
  }
  reply = std::move(*summary);
  return grpc::Status::OK;
}

// A new session on a one-page blank document, under the same request-id rule as OpenSession.
grpc::Status create_blank(SessionStore& sessions, const v2::CreateBlankRequest& request,
                          v2::SessionSummary& reply) {
  // The source text is the same constant for every blank session, so repeating a call with the
  // same id offers the store the same input. An id first used for a file path brings a different
  // source text and is refused as reused. The blank PDF is built on each call, also on a repeated
  // one.
  const std::string& request_id = request.request_id();
  if (request_id.empty()) {
    return refusal(grpc::StatusCode::INVALID_ARGUMENT, "the request carries no request id",
                   "editor_request_invalid", {}, "request_id");
  }
  auto summary =
      sessions.open(request_id, std::string(kBlankSource), stored_content(blank_pdf()), 1);
  if (!summary) {
    return refusal(grpc::StatusCode::INVALID_ARGUMENT, "the request id was used with another input",
                   "editor_request_id_reused", request_id, "request_id");
  }
  reply = std::move(*summary);
  return grpc::Status::OK;
}

}  // namespace

// Each handler captures its own copy of the shared pointer, so the store lives at least as long as
// the handlers in the table. OpenSession is registered as a scripted method because it needs the
// CallScript; the other two take only request and reply.
void add_session_methods(MethodTable& table, std::shared_ptr<SessionStore> sessions) {
  table.emplace(path_of<services::SessionService>("OpenSession"),
                scripted_method<v2::OpenSessionRequest, v2::SessionSummary>(
                    [sessions](const v2::OpenSessionRequest& request, const CallScript& script,
                               v2::SessionSummary& reply) {
                      return open_session(*sessions, request, script, reply);
                    }));
  table.emplace(path_of<services::SessionService>("CreateBlank"),
                typed_method<v2::CreateBlankRequest, v2::SessionSummary>(
                    [sessions](const v2::CreateBlankRequest& request, v2::SessionSummary& reply) {
                      return create_blank(*sessions, request, reply);
                    }));
  table.emplace(path_of<services::SessionService>("GetSession"),
                typed_method<v2::GetSessionRequest, v2::SessionSummary>(
                    [sessions](const v2::GetSessionRequest& request, v2::SessionSummary& reply) {
                      // The summary is looked up anew on each call, and an id the store does not
                      // know is answered with NOT_FOUND.
                      auto summary = sessions->summary(request.session_id());
                      if (!summary) {
                        return refusal(grpc::StatusCode::NOT_FOUND, "no such session",
                                       "editor_session_not_found");
                      }
                      reply = std::move(*summary);
                      return grpc::Status::OK;
                    }));
}

}  // namespace wendle::standin
