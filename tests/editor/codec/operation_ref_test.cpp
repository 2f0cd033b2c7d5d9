// Operation references: which requests carry one, and what it holds, for every request type the
// routes send.
#include "editor/codec/operation_ref.hpp"

#include <gtest/gtest.h>

#include <type_traits>

#include "protocol/messages/all.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::codec {
namespace {

namespace v2 = protocol::v2;

// Holds types only. An empty object of it is passed so that for_each_request can deduce the pack.
template <class... Requests>
struct RequestList {
  static constexpr std::size_t kSize = sizeof...(Requests);
};

// Calls check once per type, in list order. The type_identity argument lets a lambda with a
// template parameter deduce the type without a request being built for the call.
template <class... Requests, class Check>
void for_each_request(RequestList<Requests...>, Check&& check) {
  (check(std::type_identity<Requests>{}), ...);
}

// The requests that carry their operation context directly.
using ContextRequests = RequestList<
    v2::StampRequest, v2::AiFailRequest, v2::AiAcceptRequest, v2::AgentChatRequest,
    v2::AiPrepareRequest, v2::LayerViewRequest, v2::PageOutputRequest, v2::TextCommitRequest,
    v2::AgentMemoryRequest, v2::ImportStyleRequest, v2::LayerUpdateRequest, v2::MergeImportRequest,
    v2::MergeOutputRequest, v2::MergeRemoveRequest, v2::PageHistoryRequest, v2::PagePreviewRequest,
    v2::TextPreviewRequest, v2::DeletePreviewRequest, v2::UnicodeCommitRequest,
    v2::AgentOperationRequest, v2::UnicodePreviewRequest, v2::WatermarkKeepsRequest,
    v2::StartConversionRequest, v2::WatermarkCancelRequest, v2::WatermarkCommitRequest,
    v2::WatermarkRemoveRequest, v2::WatermarkResultRequest, v2::WatermarkAdditionRequest,
    v2::AgentItemOperationRequest, v2::SourceDeleteCommitRequest, v2::SourceDeletePrepareRequest,
    v2::WatermarkSeedConfirmRequest, v2::WatermarkSeedPrepareRequest,
    v2::WatermarkStartAnalyzeRequest, v2::WatermarkSimilarResultRequest,
    v2::WatermarkDiscardRemovalRequest, v2::WatermarkPrepareRemovalRequest,
    v2::WatermarkSelectionConfirmRequest, v2::WatermarkStartFindSimilarRequest>;

// The export records, whose context sits inside the file they record.
using FileRequests = RequestList<v2::ConversionExportRequest, v2::AgentExtractExportRequest>;

// The reading requests and the resource requests: no operation context within reach.
using PlainRequests =
    RequestList<v2::PageRequest, v2::PagesRequest, v2::SearchRequest, v2::SourceRequest,
                v2::SourcesRequest, v2::PropertiesRequest, v2::AgentItemRequest,
                v2::AgentSessionRequest, v2::AiInspectRequest, v2::BookmarksRequest,
                v2::LayerListRequest, v2::DragLayersRequest, v2::SourceCheckRequest,
                v2::SourceChecksRequest, v2::SourceImageRequest, v2::ConversionReference,
                v2::TextPreflightRequest, v2::AnnotationListRequest, v2::UnicodeInspectRequest,
                v2::IconRequest, v2::AssetRequest, v2::IconSearchRequest, v2::EmptyResourceRequest>;

// Dropping or adding a request type breaks the build until the count is changed with it, so a list
// cannot shrink unnoticed.
static_assert(ContextRequests::kSize == 39 && FileRequests::kSize == 2 &&
              PlainRequests::kSize == 23);

// The "a1" in the snapshot appears in no expected reference, which shows that only the session id
// is taken from it.
v2::OperationContext context(std::string request_id, std::string session_id = "session-7") {
  return v2::OperationContext{std::move(request_id), v2::SnapshotRef{std::move(session_id), "a1"}};
}

// The empty middle member is part of the expectation, since references are compared whole.
v2::OperationRef ref(std::string session_id, std::string request_id) {
  return v2::OperationRef{std::move(session_id), "", std::move(request_id)};
}

// Sets the request's context, through its file where it has one.
template <class Request>
void set_context(Request& request, std::optional<v2::OperationContext> value) {
  // The requires test is settled at compile time for each request type and the other branch is
  // discarded, so a request needs only one of the two members.
  if constexpr (requires { request.file; }) {
    // emplace replaces any earlier file with a fresh one, so nothing is left over from the
    // previous step.
    request.file.emplace().context = std::move(value);
  } else {
    request.context = std::move(value);
  }
}

// Reuses one request and replaces its whole context at each step. The request id alone decides
// whether there is a reference; a missing snapshot or an empty session id only leaves the session
// empty, as in ref("", "req-2").
template <class Request>
void expect_reference_from_context() {
  SCOPED_TRACE(Request::type_name);
  Request request;
  EXPECT_EQ(operation_ref_of(request), std::nullopt) << "no context";

  set_context(request, context("req-1"));
  EXPECT_EQ(operation_ref_of(request), ref("session-7", "req-1"));

  // The session id is still "session-7" here, so a session without a request id is shown not to be
  // enough.
  set_context(request, context(""));
  EXPECT_EQ(operation_ref_of(request), std::nullopt) << "empty request id";

  set_context(request, v2::OperationContext{"req-2", std::nullopt});
  EXPECT_EQ(operation_ref_of(request), ref("", "req-2")) << "no snapshot";

  set_context(request, context("req-3", ""));
  EXPECT_EQ(operation_ref_of(request), ref("", "req-3")) << "empty session id";
}

TEST(OperationRefOf, ARequestWithAContextYieldsItsRequestIdAndSessionWithoutAMethod) {
  for_each_request(ContextRequests{}, []<class Request>(std::type_identity<Request>) {
    expect_reference_from_context<Request>();
  });
}

TEST(OperationRefOf, AnExportRecordYieldsTheContextOfItsFile) {
  for_each_request(FileRequests{}, []<class Request>(std::type_identity<Request>) {
    expect_reference_from_context<Request>();

    SCOPED_TRACE(Request::type_name);
    Request request;
    request.status = "completed";  // the record's own members play no part
    // The file now exists but its context is unset, a case apart from the missing file that the
    // shared steps begin with.
    request.file.emplace();
    EXPECT_EQ(operation_ref_of(request), std::nullopt) << "a file without a context";
  });
}

// Each type is tried as built by default, then with a snapshot where it has such a member.
TEST(OperationRefOf, AReadingOrResourceRequestNeverYieldsOne) {
  for_each_request(PlainRequests{}, []<class Request>(std::type_identity<Request>) {
    SCOPED_TRACE(Request::type_name);
    Request request;
    EXPECT_EQ(operation_ref_of(request), std::nullopt);
    // A snapshot brings a session id but no request id, so there must still be no reference.
    if constexpr (requires { request.snapshot; }) {
      request.snapshot = v2::SnapshotRef{"session-7", "a1"};
      EXPECT_EQ(operation_ref_of(request), std::nullopt) << "with a snapshot";
    }
  });
}

TEST(OperationRefOf, OneRequestTypeSentToSeveralMethodsYieldsTheSameReference) {
  namespace rpc = v2::rpc;
  // These hold the premise of the test at compile time: if one of the methods got a request type
  // of its own, the build would stop here.
  static_assert(std::is_same_v<rpc::EditingService::Commit::Request, v2::TextCommitRequest> &&
                std::is_same_v<rpc::PageService::Commit::Request, v2::TextCommitRequest>);
  static_assert(
      std::is_same_v<rpc::AgentService::CancelRun::Request, v2::AgentItemOperationRequest> &&
      std::is_same_v<rpc::AgentService::CancelExtract::Request, v2::AgentItemOperationRequest> &&
      std::is_same_v<rpc::AgentService::DeleteConversation::Request,
                     v2::AgentItemOperationRequest>);
  // operation_ref_of is given the request alone and cannot see the method, so one call stands for
  // all three agent methods above.
  v2::AgentItemOperationRequest request;
  request.context = context("cancel-1");
  EXPECT_EQ(operation_ref_of(request), ref("session-7", "cancel-1"));
}

}  // namespace
}  // namespace wendle::editor::codec
