// The AI watermark routes against the real stand-in engine: the engine's own review round (plan,
// inspection, material, advice, the cached advice, a recorded failure), every fault of the
// material stream with its code, the exact forms of the material and the cached answer, and the
// recovery rules of the unary stages (the inspection is never looked up).
#include "editor/router/routes/watermark_ai_routes.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "base/sha256.hpp"
#include "editor/router/route_sidecar_request.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"
#include "tests/editor/router/watermark_document.hpp"
#include "tests/editor/script_entries.hpp"
#include "tests/editor/session_routes.hpp"

namespace wendle::editor::router::watermark_ai_routes_test {
namespace {

using nlohmann::json;
using route_answer_text::error_of;
using route_answer_text::text_of;
using route_steps::session_route;
using sidecar::test_support::ConnectedSidecarTest;
using test_support::entry;
using test_support::failing;
using test_support::method;

// Routes find the session in the client's cache, which connect_with_document fills under the id
// the engine returned. This literal must therefore equal the id the engine gives its first
// session.
constexpr std::string_view kSession = "session-1";
constexpr std::string_view kRevision = "revision-1-1";
constexpr std::string_view kBegin = "/kelvor.sidecar.v2.WatermarkAiService/Begin";
constexpr std::string_view kGetOperation = "/kelvor.sidecar.v2.TaskService/GetOperation";

// A failed answer becomes a JSON null, so a check such as contains("planId") fails on it and
// prints it, without dereferencing an answer that is not there.
json json_of(const RouteAnswer& answer) {
  return answer ? json::parse(std::get<JsonReply>(*answer).text) : json();
}

// A Begin header announcing `length` bytes with `digest`.
json sending(std::uint64_t length, const std::string& digest) {
  // The engine's frames are protobuf JSON, where 64-bit integers travel as decimal strings. So "3"
  // goes in here while the route's reply carries the number 3. The request id is the one begin()
  // sends.
  return {{"sending",
           {{"requestId", "call-1"},
            {"configId", "cfg"},
            {"configVersion", "3"},
            {"pricingVersion", "4"},
            {"bodyDigest", digest},
            {"requestDigest", "rd"},
            {"bodyLength", std::to_string(length)}}}};
}

// Announces the true length and digest of the body, so a case that starts with it has its fault
// only in the frames that follow. For "abc" that is length 3 and the digest of those three bytes.
json sending_of(const std::string& body) { return sending(body.size(), base::sha256_hex(body)); }

// The offset counts bytes of the whole body, not characters or pieces. The content is base64
// because that is how protobuf JSON writes a bytes field.
json piece(std::uint64_t offset, const std::string& content) {
  return {
      {"body", {{"offset", std::to_string(offset)}, {"content", base::base64_encode(content)}}}};
}

// The three lists are written as empty objects here because they are messages on the wire. In the
// answer they have to come out as plain empty arrays, which the exact-form test checks.
const json kAdvice = {{"planId", "p"},
                      {"analysisId", "a"},
                      {"artifactRevisionId", "r"},
                      {"requestDigest", "d"},
                      {"reviews", json::object()},
                      {"unreviewedIds", json::object()},
                      {"discoveries", json::object()},
                      {"callsUsed", 1},
                      {"maxCalls", 10},
                      {"authorizesRemoval", false}};

// Without the advice the chunk holds only the billed request id. The route has to refuse that as
// an invalid response rather than answer with advice that is absent.
json cached(bool with_advice = true) {
  json chunk = {{"billedRequestId", "call-0"}};
  if (with_advice) chunk["advice"] = kAdvice;
  return {{"cached", chunk}};
}

class WatermarkAiRoutes : public ConnectedSidecarTest {
 protected:
  // Opens the document by a direct call, not through a route, so this helper has to put the
  // session into the cache itself. It returns void because the fatal ASSERT macros require that.
  void connect_with_document(const std::string& methods = {}) {
    connect(methods);
    ASSERT_TRUE(client_) << diagnostics_.text();
    const auto pdf = dir_.path() / "marked.pdf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the engine is told to open it. Binary mode keeps the bytes and the stream lengths as
    // built.
    std::ofstream(pdf, std::ios::binary) << test_support::watermarked_pdf();
    protocol::v2::OpenSessionRequest request;
    request.request_id = "open-1";
    request.authorized_pdf_path = pdf.string();
    auto session = calls::call_unary<protocol::v2::rpc::SessionService::OpenSession>(
        client_->channel, prepared(request));
    ASSERT_TRUE(session);
    // Inserting needs the exclusive lock. Without this entry the routes would have no recorded
    // session and revision to work from.
    std::unique_lock lock{client_->session_cache->lock};
    client_->session_cache->sessions.insert_or_assign(session->session_id, *session);
  }

  // Starts the engine whose next Begin sends `frames` (then ends with `status`, when given).
  void connect_with_frames(const json& frames, const std::string& status = {}) {
    // Builds the members of one script entry as JSON text: the frames first, then a status such as
    // {"code": 8} pasted in unquoted. An empty status is left out, so the stream ends normally.
    std::string member = R"("frames": )" + frames.dump();
    if (!status.empty()) member += R"(, "status": )" + status;
    connect_with_document(method(kBegin, {entry(member, 1)}));
  }

  RouteAnswer post(std::string_view action, const json& body) {
    const std::string text = body.dump();
    return session_route(*client_, kSession, "POST", "watermarks/" + std::string(action), text);
  }

  // The plan "plan-x" was never prepared; that does not matter because the engine plays scripted
  // frames instead of looking it up. The request id has to match the one in sending().
  RouteAnswer begin() {
    return post("ai-begin", {{"planId", "plan-x"}, {"accountId", "acc"}, {"requestId", "call-1"}});
  }

  std::size_t calls_to(std::string_view path) const { return calls_of(path); }
};

// Each changing stage also loses its first reply on the way: it is found in the operation record
// and sent once more, unchanged, and the round goes on.
TEST_F(WatermarkAiRoutes, TheEnginesReviewRoundRunsFromPlanToCachedAdvice) {
  // The names serve twice: here to script one lost reply for each, and at the end to find the same
  // calls in the log. Inspect and Begin are left out because they are not looked up after a loss.
  const std::vector<std::string> changing = {"Prepare", "Accept", "Fail"};
  std::string methods;
  for (const auto& name : changing) {
    // The methods are members of one JSON object, so each one after the first needs a comma before
    // it. The entry counts for one call, which lets the second send get its reply.
    methods +=
        (methods.empty() ? "" : ", ") + method("/kelvor.sidecar.v2.WatermarkAiService/" + name,
                                               {entry(R"("loseReply": "internal")", 1)});
  }
  connect_with_document(methods);
  const json analysis =
      json_of(session_route(*client_, kSession, "POST", "watermarks/analyze",
                            json{{"pages", {0, 1}}, {"revision", kRevision}}.dump()));
  // The accept step below reviews the first candidate and expects the second to stay unreviewed,
  // so the round makes no sense with fewer than two.
  ASSERT_EQ(analysis["total"], 2) << analysis.dump();
  // A long goal makes the material take several pieces.
  const std::string goal(10'000, 'g');
  const json manifest = json_of(post("ai-prepare", {{"analysisId", analysis["analysisId"]},
                                                    {"configuration",
                                                     {{"accountId", "acc"},
                                                      {"configId", "cfg"},
                                                      {"configVersion", 3},
                                                      {"pricingVersion", 4},
                                                      {"model", "m"},
                                                      {"maxOutputTokens", 1000},
                                                      {"visionSupported", true}}},
                                                    {"pages", {0, 1}},
                                                    {"mode", "review"},
                                                    {"goal", goal},
                                                    {"keepRequirements", "keep the body"},
                                                    {"roundId", 1}}));
  ASSERT_TRUE(manifest.contains("planId")) << manifest.dump();
  EXPECT_EQ(manifest["candidateCount"], 2);
  // Both candidates of the pages go into the material: the model is asked to review each.
  EXPECT_EQ(manifest["unreviewedCandidateCount"], 0);
  EXPECT_EQ(manifest["maxCalls"], 10);
  const json inspection =
      json_of(post("ai-inspect", {{"planId", manifest["planId"]}, {"accountId", "acc"}}));
  EXPECT_EQ(inspection["state"], "prepared");
  EXPECT_EQ(inspection["artifactRevisionId"], kRevision);
  // The code and its colon are 29 characters long. Only they are compared, so the detail after the
  // colon may vary. The same plan worked for account "acc" just above, which leaves the account as
  // the cause.
  EXPECT_EQ(error_of(post("ai-inspect", {{"planId", manifest["planId"]}, {"accountId", "other"}}))
                .substr(0, 29),
            "watermark_ai_account_changed:");

  const json begin_body = {
      {"planId", manifest["planId"]}, {"accountId", "acc"}, {"requestId", "call-1"}};
  const json material = json_of(post("ai-begin", begin_body));
  ASSERT_EQ(material["cached"], false) << material.dump();
  EXPECT_EQ(material["bodyDigest"], manifest["bodyDigest"]);
  // Hashes the body that arrived rather than trusting the digest beside it. With the check above,
  // this ties the manifest, the header and the joined pieces to the same bytes.
  EXPECT_EQ(base::sha256_hex(material["body"].get<std::string>()), material["bodyDigest"]);
  // The bound is 8,192 bytes, which the 10,000-byte goal exceeds by itself.
  EXPECT_GT(material["body"].get<std::string>().size(), 2u * 4096);
  EXPECT_EQ(material["requestId"], "call-1");
  EXPECT_EQ(material["configVersion"], 3);

  const std::string first = analysis["items"][0]["candidateId"];
  // The payload uses the model's snake_case names and reviews only the first of the two
  // candidates. The discovery names an image, not a page.
  const json advice = json_of(post(
      "ai-accept",
      {{"planId", manifest["planId"]},
       {"accountId", "acc"},
       {"requestId", "call-1"},
       {"payload",
        {{"reviews", {{{"candidate_id", first}, {"judgment", "watermark"}, {"reason", "stamp"}}}},
         {"discoveries",
          {{{"image_id", "image-1"},
            {"region_norm", {0.1, 0.2, 0.5, 0.6}},
            {"reason", "faint"}}}}}}}));
  ASSERT_TRUE(advice.contains("reviews")) << advice.dump();
  EXPECT_EQ(advice["reviews"][0]["candidateId"], first);
  // The candidate the payload did not mention has to be listed here instead of being dropped or
  // counted as reviewed.
  EXPECT_EQ(advice["unreviewedIds"], json::array({analysis["items"][1]["candidateId"]}));
  // The image id "image-1" has been resolved to page index 1, the second page of the document.
  EXPECT_EQ(advice["discoveries"][0]["page_index"], 1);
  EXPECT_EQ(advice["authorizesRemoval"], false);
  // The advice is held: Begin hands it out instead of the material, billed to the first call.
  const json again = json_of(post(
      "ai-begin", {{"planId", manifest["planId"]}, {"accountId", "acc"}, {"requestId", "call-2"}}));
  EXPECT_EQ(again["cached"], true);
  // The second Begin came as "call-2", yet the bill stays with "call-1", the request whose answer
  // was accepted. The advice itself must be identical to what Accept returned.
  EXPECT_EQ(again["billedRequestId"], "call-1");
  EXPECT_EQ(again["advice"], advice);
  EXPECT_EQ(
      json_of(post("ai-inspect", {{"planId", manifest["planId"]}, {"accountId", "acc"}}))["state"],
      "advised");
  // Records a failure for "call-3", an id that no Begin has used yet. The Begin that follows is
  // refused for that id although the plan has cached advice, which "call-2" was given without
  // trouble.
  const json failed =
      json_of(post("ai-fail", {{"planId", manifest["planId"]}, {"requestId", "call-3"}}));
  EXPECT_EQ(failed["status"], "recorded");
  EXPECT_TRUE(error_of(post("ai-begin", {{"planId", manifest["planId"]},
                                         {"accountId", "acc"},
                                         {"requestId", "call-3"}}))
                  .starts_with("editor_request_invalid:"));
  for (const auto& name : changing) {
    std::vector<json> sent;
    for (const auto& call : logged_calls()) {
      if (call["method"] == "/kelvor.sidecar.v2.WatermarkAiService/" + name)
        sent.push_back(call["request"]);
    }
    ASSERT_EQ(sent.size(), 2u) << name;
    // Comparing the whole requests covers the request id as well as the input. A new id on the
    // second send would make it a different operation for the engine.
    EXPECT_EQ(sent[0], sent[1]) << name;
  }
  // Three stages lost a reply and each needed one lookup, so the total is three. A lookup made for
  // Inspect or Begin would raise it.
  EXPECT_EQ(calls_to(kGetOperation), changing.size());
}

TEST_F(WatermarkAiRoutes, AGoodStreamAndACachedAnswerHaveTheirExactForms) {
  // Six bytes but five characters, as the accented letter takes two. The pieces are bytes 0 to 2,
  // an empty one at 3, and "llo" at 3 again, since an empty piece does not move the expected
  // offset.
  const std::string body = "h\xc3\xa9llo";
  connect_with_frames(
      json::array({sending_of(body), piece(0, "h\xc3\xa9"), piece(3, ""), piece(3, "llo")}));
  // The letter stands in an ordinary literal because raw strings do not read escapes. The reply
  // must carry its two UTF-8 bytes as they are, with the keys sorted and the versions as numbers.
  EXPECT_EQ(text_of(begin()),
            R"({"body":"h)"
            "\xc3\xa9"
            R"(llo","bodyDigest":")" +
                base::sha256_hex(body) +
                R"(","cached":false,"configId":"cfg","configVersion":3,)"
                R"("pricingVersion":4,"requestDigest":"rd","requestId":"call-1"})");
  start_over();
  connect_with_frames(json::array({cached()}));
  EXPECT_EQ(text_of(begin()),
            R"({"advice":{"analysisId":"a","artifactRevisionId":"r","authorizesRemoval":false,)"
            R"("callsUsed":1,"discoveries":[],"maxCalls":10,"planId":"p","requestDigest":"d",)"
            R"("reviews":[],"unreviewedIds":[]},"billedRequestId":"call-0","cached":true})");
  start_over();
  // A body of zero bytes is complete as soon as it is announced, so a stream with no piece at all
  // is a good one here.
  connect_with_frames(json::array({sending_of("")}));
  EXPECT_EQ(json_of(begin())["body"], "");
  start_over();
  // 262,144 bytes is the largest single piece that is taken. The fault table below has the same
  // stream with one byte more, which is refused.
  const std::string widest(262'144, 'w');
  connect_with_frames(json::array({sending_of(widest), piece(0, widest)}));
  EXPECT_EQ(json_of(begin())["body"].get<std::string>().size(), widest.size());
}

TEST_F(WatermarkAiRoutes, EveryFaultOfTheMaterialStreamHasItsCode) {
  const std::string abc = "abc";
  // The digest comparison is exact: the right digest in capital letters counts as a mismatch. The
  // cast to unsigned char is needed because toupper is undefined for negative char values.
  std::string upper = base::sha256_hex(abc);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    json frames;
    std::string error;
    std::string status = {};
  };
  // Order faults and size faults have separate codes. After announcing "abc", a first piece at
  // offset 1 leaves a gap and a second piece at 0 repeats, both sequence errors. "ab" alone ends
  // one byte short, a digest mismatch. The bytes ff fe match their digest but are not UTF-8, so
  // the response itself is invalid.
  const Case cases[] = {
      {json::array(), "watermark_ai_response_invalid"},
      {json::array({json::object()}), "watermark_ai_response_invalid"},
      {json::array({sending(16'777'217, "d")}), "watermark_ai_material_too_large"},
      // The largest announcement is taken; its bytes then never come.
      {json::array({sending(16'777'216, "d")}), "sidecar_bytes_digest_mismatch"},
      {json::array({sending_of(abc), sending_of(abc)}), "watermark_ai_response_invalid"},
      {json::array({piece(0, abc)}), "watermark_ai_response_invalid"},
      {json::array({cached(), piece(0, abc)}), "watermark_ai_response_invalid"},
      {json::array({cached(), sending_of(abc)}), "watermark_ai_response_invalid"},
      {json::array({sending_of(abc), cached()}), "watermark_ai_response_invalid"},
      {json::array({cached(), cached()}), "watermark_ai_response_invalid"},
      {json::array({cached(false)}), "watermark_ai_response_invalid"},
      {json::array({sending_of(abc), piece(1, abc)}), "sidecar_bytes_sequence_invalid"},
      {json::array({sending_of(abc), piece(0, "a"), piece(0, "bc")}),
       "sidecar_bytes_sequence_invalid"},
      {json::array({sending(262'145, "d"), piece(0, std::string(262'145, 'x'))}),
       "sidecar_bytes_sequence_invalid"},
      {json::array({sending_of(abc), piece(0, "ab")}), "sidecar_bytes_digest_mismatch"},
      {json::array({sending(2, base::sha256_hex(abc)), piece(0, abc)}),
       "sidecar_bytes_digest_mismatch"},
      {json::array({sending(3, upper), piece(0, abc)}), "sidecar_bytes_digest_mismatch"},
      {json::array({sending_of("\xff\xfe"), piece(0, "\xff\xfe")}),
       "watermark_ai_response_invalid"},
      // A stream error is the answer, whatever was held before it.
      {json::array({cached()}), "sidecar_resource_exhausted", R"({"code": 8})"},
  };
  for (const Case& c : cases) {
    connect_with_frames(c.frames, c.status);
    // The dump is cut to 300 characters because one case carries a piece of 262,145 bytes, which
    // would flood the failure text.
    EXPECT_EQ(error_of(begin()), c.error) << c.frames.dump().substr(0, 300);
    // The stream is never looked up or asked again.
    EXPECT_EQ(calls_to(kBegin), 1u);
    EXPECT_EQ(calls_to(kGetOperation), 0u);
    // Each case needs its own engine with its own script and an empty call log; otherwise the
    // count of one Begin would fail from the second case on.
    start_over();
  }
}

TEST_F(WatermarkAiRoutes, TheInspectionIsNeverLookedUpWhileAnAcceptIsRecovered) {
  // Both methods fail with the same gRPC status 14, UNAVAILABLE, so any difference in how they are
  // answered comes from the route and not from the fault.
  connect_with_document(method("/kelvor.sidecar.v2.WatermarkAiService/Inspect", {failing(14)}) +
                        ", " +
                        method("/kelvor.sidecar.v2.WatermarkAiService/Accept", {failing(14)}));
  // The inspection gives the bare transport code, with no request id or outcome, because there is
  // no operation to ask about.
  EXPECT_EQ(error_of(post("ai-inspect", {{"planId", "p"}, {"accountId", "a"}})),
            "sidecar_transport_outcome_unknown");
  // Checked before the accept, whose own lookups would hide one made here.
  EXPECT_EQ(calls_to(kGetOperation), 0u);
  const RouteAnswer accepted = post(
      "ai-accept",
      {{"planId", "p"}, {"accountId", "a"}, {"requestId", "call-9"}, {"payload", json::object()}});
  // The record knows no such operation: no re-send, and the text names the command's id.
  EXPECT_EQ(error_of(accepted),
            "sidecar_operation_response_lost:reason_code=sidecar_transport_outcome_unknown:"
            "request_id=call-9:outcome=unknown:rpc_status=14");
  // One lookup decides whether to send again, the other supplies the outcome for the final text.
  EXPECT_EQ(calls_to(kGetOperation), 2u);
  EXPECT_EQ(calls_to("/kelvor.sidecar.v2.WatermarkAiService/Accept"), 1u);
  // A body beside the command is refused unsent.
  EXPECT_EQ(error_of(post("ai-fail",
                          {{"planId", "p"}, {"requestId", "r"}, {"expectedRevision", kRevision}})),
            "sidecar_protocol_payload_invalid");
  // A Begin without a request id is refused as well. The id is the caller's to give, as the
  // billing of the cached advice depends on it.
  EXPECT_EQ(error_of(post("ai-begin", {{"planId", "p"}, {"accountId", "a"}})),
            "sidecar_protocol_payload_invalid");
  EXPECT_EQ(calls_to(kBegin), 0u);
}

}  // namespace
}  // namespace wendle::editor::router::watermark_ai_routes_test
