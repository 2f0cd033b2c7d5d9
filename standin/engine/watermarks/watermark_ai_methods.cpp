/*
 * Turns a watermark analysis into a plan with frozen JSON material, streams that material out for
 * a model, and checks the model's answer against the plan. Prepare stores the plan; Begin puts the
 * request id on record and sends either the material or an answer already held; Accept takes an
 * answer for a request id that has begun and has not failed; Fail closes a request id. The plans
 * live in the shared WatermarkState, and the methods read and change them inside the store's
 * locked callback. Once Accept has stored an advice, Inspect reports the plan as advised and a
 * later Begin gets that advice instead of the material. A call script can replace parts of what
 * Inspect and Begin answer.
 */
#include "standin/engine/watermarks/watermark_ai_methods.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json_value.hpp"
#include "base/json_writer.hpp"
#include "base/sha256.hpp"
#include "kelvor/sidecar/v2/watermark_ai.pb.h"
#include "standin/engine/calls/message_bytes.hpp"
#include "standin/engine/calls/streaming_call.hpp"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_services.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;
using WatermarkAi = services::WatermarkAiService;

template <class Reply>
using Outcome = ChangeOutcome<Reply>;

// The description is the same for each refusal made here, so the reason and the field are what
// tell a caller which check failed.
DetailedRefusal refused(grpc::StatusCode code, std::string reason, const std::string& request_id,
                        std::string field = {}) {
  return detailed_refusal(code, "the plan refuses the call", std::move(reason), request_id,
                          std::move(field));
}

// The plan `id` of `session_id` checked for `account_id`, or the refusal.
std::expected<WatermarkPlanRecord*, DetailedRefusal> plan_of(WatermarkState& state,
                                                             const std::string& session_id,
                                                             const std::string& id,
                                                             const std::string& account_id,
                                                             const std::string& request_id) {
  // The pointer returned leads into the state's own map, so it may be used only within the locked
  // callback that supplied the state. A plan of another session is answered just like an unknown
  // id.
  auto found = state.plans.find(id);
  if (found == state.plans.end() || found->second.session_id != session_id)
    return std::unexpected(refused(grpc::StatusCode::NOT_FOUND, "editor_resource_not_found",
                                   request_id, "command.plan_id"));
  // The account is the one Prepare took from the configuration. This check comes after the
  // session's, so the account reason is given only to a caller within the plan's own session.
  if (found->second.account_id != account_id)
    return std::unexpected(refused(grpc::StatusCode::FAILED_PRECONDITION,
                                   "watermark_ai_account_changed", request_id,
                                   "command.account_id"));
  return &found->second;
}

// Both the material and the check of discoveries build image ids here, so page 3 is "image-3" in
// each. An answer is matched by comparing these strings, so the two uses must keep one format.
std::string image_id(std::uint32_t page) { return "image-" + std::to_string(page); }

// The frozen material: what the model is to see of the analysis, and how it is to answer.
std::string material_body(const WatermarkAnalysisRecord& analysis,
                          const v2::AiPrepareCommand& command,
                          const std::vector<std::uint32_t>& pages) {
  base::JsonValue candidates = base::JsonValue::array();
  for (const auto& candidate : analysis.candidates) {
    // The same page test decides Prepare's candidate count and which reviews checked_advice
    // accepts, so the three must agree. With pages 0 and 2 chosen, a candidate on page 1 is left
    // out here, is not counted, and a review of it is refused.
    if (std::ranges::find(pages, candidate.mark.page) == pages.end()) continue;
    const auto& box = candidate.mark.bbox;
    candidates.push_back({{"candidateId", candidate.id},
                          {"imageId", image_id(candidate.mark.page)},
                          {"pageIndex", candidate.mark.page},
                          {"text", candidate.mark.text},
                          {"bbox", {box[0], box[1], box[2], box[3]}}});
  }
  base::JsonValue images = base::JsonValue::array();
  // A page without candidates still gets its image id, because a discovery may name it.
  for (std::uint32_t page : pages) images.push_back(image_id(page));
  const auto& configuration = command.configuration();
  // This text is made once, kept in the plan and digested there. A change of goal, model, token
  // limit or keep requirements therefore gives another body digest, and so another request digest.
  return base::write_json(base::JsonValue{{"analysisId", command.analysis_id()},
                                          {"candidates", std::move(candidates)},
                                          {"goal", command.goal()},
                                          {"images", std::move(images)},
                                          {"keepRequirements", command.keep_requirements()},
                                          {"maxOutputTokens", configuration.max_output_tokens()},
                                          {"mode", command.mode()},
                                          {"model", configuration.model()},
                                          {"roundId", command.round_id()}});
}

Outcome<v2::DtoWatermarkAiManifest> prepare(const WatermarkStores& stores,
                                            const v2::AiPrepareRequest& request) {
  const auto& command = request.command();
  const auto& context = request.context();
  // The mode is checked before the lock is taken, as this needs nothing from the state.
  if (command.mode() != "review" && command.mode() != "review_and_discover")
    return std::unexpected(refused(grpc::StatusCode::INVALID_ARGUMENT, "editor_request_invalid",
                                   context.request_id(), "command.mode"));
  return stores.watermarks->locked(
      [&](WatermarkState& state) -> Outcome<v2::DtoWatermarkAiManifest> {
        // The analysis record is used by reference down to the end of this callback, so the work
        // that reads it has to stay under the lock.
        auto analysis = state.analyses.find(command.analysis_id());
        if (analysis == state.analyses.end() ||
            analysis->second.session_id != context.snapshot().session_id())
          return std::unexpected(refused(grpc::StatusCode::NOT_FOUND, "editor_resource_not_found",
                                         context.request_id(), "command.analysis_id"));
        const auto& record = analysis->second;
        std::vector<std::uint32_t> pages(command.pages().begin(), command.pages().end());
        // No pages in the command means all the pages the analysis covered.
        if (pages.empty()) pages = record.pages;
        const auto& configuration = command.configuration();
        WatermarkPlanRecord plan;
        plan.session_id = record.session_id;
        plan.analysis_id = command.analysis_id();
        plan.revision_id = record.revision_id;
        plan.account_id = configuration.account_id();
        plan.config_id = configuration.config_id();
        plan.config_version = configuration.config_version();
        plan.pricing_version = configuration.pricing_version();
        plan.mode = command.mode();
        plan.pages = pages;
        plan.vision_supported = configuration.vision_supported();
        // The body comes before its digest, and that digest before the request digest, since each
        // is computed from the one before.
        plan.body = material_body(record, command, pages);
        plan.body_digest = base::sha256_hex(plan.body);
        // The line breaks keep neighbouring numbers apart: configuration version 1 with pricing
        // version 23 and version 12 with pricing version 3 would otherwise both read 123.
        plan.request_digest =
            base::sha256_hex(plan.config_id + "\n" + std::to_string(plan.config_version) + "\n" +
                             std::to_string(plan.pricing_version) + "\n" + plan.body_digest);
        const std::string id = state.next_id("plan-");
        v2::DtoWatermarkAiManifest reply;
        reply.set_plan_id(id);
        reply.set_analysis_id(plan.analysis_id);
        reply.set_artifact_revision_id(plan.revision_id);
        reply.set_task_id(plan.analysis_id);
        for (std::uint32_t page : pages) reply.mutable_pages()->add_items(page);
        // Asking for the mutable list creates it, so the field is present in the reply even when
        // the loop added no page.
        reply.mutable_pages();
        reply.set_mode(plan.mode);
        // One image for each entry of the page list, just as the material lists them.
        reply.set_image_count(static_cast<std::uint32_t>(pages.size()));
        const auto candidate_count = static_cast<std::uint32_t>(
            std::ranges::count_if(record.candidates, [&](const WatermarkCandidate& candidate) {
              return std::ranges::find(pages, candidate.mark.page) != pages.end();
            }));
        reply.set_candidate_count(candidate_count);
        // Every candidate of the chosen pages goes into the material, so the model is asked to
        // review each of them.
        reply.set_unreviewed_candidate_count(0);
        reply.set_body_digest(plan.body_digest);
        reply.set_request_digest(plan.request_digest);
        reply.set_calls_used(0);
        reply.set_max_calls(10);
        reply.set_vision_supported(plan.vision_supported);
        // The plan is moved into the state last, because the reply's fields above are still read
        // from it.
        state.plans[id] = std::move(plan);
        return reply_only(std::move(reply));
      });
}

// The plan's configuration, or the one the script names in its place.
struct NamedConfiguration {
  std::string config_id;
  std::uint64_t config_version;
  std::uint64_t pricing_version;
};

// Each of the three values is replaced on its own: a script that gives only configuration version
// 7 leaves the id and the pricing version as the plan has them. The plan itself is not changed,
// and its request digest still covers the values it was prepared with.
NamedConfiguration configuration_named(const WatermarkPlanRecord& plan, const CallScript& script) {
  NamedConfiguration named{plan.config_id, plan.config_version, plan.pricing_version};
  if (!script.configuration) return named;
  const PlanConfiguration& other = *script.configuration;
  return {other.config_id.value_or(named.config_id),
          other.config_version.value_or(named.config_version),
          other.pricing_version.value_or(named.pricing_version)};
}

grpc::Status inspect(const WatermarkStores& stores, const v2::AiInspectRequest& request,
                     const CallScript& script, v2::AiInspection& reply) {
  const auto& snapshot = request.snapshot();
  // Looked up ahead of the plan so that an unknown session gets its own reason; plan_of would
  // report it as a missing plan.
  if (!stores.sessions->summary(snapshot.session_id()))
    return refusal(grpc::StatusCode::NOT_FOUND, "no such session", "editor_session_not_found");
  return stores.watermarks->locked([&](WatermarkState& state) {
    // The last argument leaves the request id empty in a refusal that comes from here.
    auto plan = plan_of(state, snapshot.session_id(), request.command().plan_id(),
                        request.command().account_id(), {});
    if (!plan) return status_of(plan.error());
    const WatermarkPlanRecord& record = **plan;
    // A plan stays bound to the revision its analysis was made of, so a snapshot that names
    // another one is a conflict even though the plan exists.
    if (record.revision_id != snapshot.artifact_revision_id())
      return refusal(grpc::StatusCode::FAILED_PRECONDITION, "the plan is of another revision",
                     "editor_revision_conflict", {}, "snapshot.artifact_revision_id");
    const NamedConfiguration named = configuration_named(record, script);
    reply.set_plan_id(request.command().plan_id());
    reply.set_analysis_id(record.analysis_id);
    reply.set_artifact_revision_id(record.revision_id);
    reply.set_config_id(named.config_id);
    reply.set_config_version(named.config_version);
    reply.set_pricing_version(named.pricing_version);
    // The state follows from the stored advice alone: a plan whose material was sent by Begin
    // still reads "prepared" until Accept succeeds.
    reply.set_state(record.advice ? "advised" : "prepared");
    return grpc::Status::OK;
  });
}

// The model's answer, checked against the material it was given.
std::expected<v2::DtoWatermarkAiAdvice, DetailedRefusal> checked_advice(
    const WatermarkState& state, const WatermarkPlanRecord& plan,
    const v2::AiAcceptCommand& command, const std::string& request_id) {
  // The analysis the plan was made from has to be in the state still; at() throws when it is not.
  const auto& analysis = state.analyses.at(plan.analysis_id);
  // The first bad item ends the check and names its field. The advice is built in a local and the
  // state is const here, so a refused answer leaves the plan as it was.
  auto bad = [&](std::string field) {
    return std::unexpected(refused(grpc::StatusCode::INVALID_ARGUMENT, "editor_request_invalid",
                                   request_id, std::move(field)));
  };
  v2::DtoWatermarkAiAdvice advice;
  advice.set_plan_id(command.plan_id());
  advice.set_analysis_id(plan.analysis_id);
  advice.set_artifact_revision_id(plan.revision_id);
  advice.set_request_digest(plan.request_digest);
  std::set<std::string> reviewed;
  auto* reviews = advice.mutable_reviews();
  for (const auto& raw : command.payload().reviews()) {
    // It is not enough that the analysis has the candidate: it must also lie on a page of the
    // plan, since the material showed the model no others.
    const bool known = std::ranges::any_of(analysis.candidates, [&](const WatermarkCandidate& c) {
      return c.id == raw.candidate_id() &&
             std::ranges::find(plan.pages, c.mark.page) != plan.pages.end();
    });
    if (!known) return bad("command.payload.reviews.candidate_id");
    if (raw.judgment() != "watermark" && raw.judgment() != "not_watermark" &&
        raw.judgment() != "uncertain")
      return bad("command.payload.reviews.judgment");
    reviewed.insert(raw.candidate_id());
    auto* review = reviews->add_items();
    review->set_candidate_id(raw.candidate_id());
    review->set_judgment(raw.judgment());
    for (const auto& id : raw.supporting_evidence_ids())
      review->mutable_supporting_evidence_ids()->add_items(id);
    for (const auto& id : raw.opposing_evidence_ids())
      review->mutable_opposing_evidence_ids()->add_items(id);
    // Both lists are created even when the model gave no evidence ids, so they are present and
    // empty rather than missing.
    review->mutable_supporting_evidence_ids();
    review->mutable_opposing_evidence_ids();
    review->set_reason(raw.reason());
  }
  auto* unreviewed = advice.mutable_unreviewed_ids();
  // What the model passed over is reported and not refused. With candidates a, b and c on the
  // plan's pages and reviews of a and c, the list holds b; with no reviews it holds all three.
  for (const auto& candidate : analysis.candidates) {
    if (std::ranges::find(plan.pages, candidate.mark.page) != plan.pages.end() &&
        !reviewed.contains(candidate.id))
      unreviewed->add_items(candidate.id);
  }
  auto* discoveries = advice.mutable_discoveries();
  for (const auto& raw : command.payload().discoveries()) {
    // The page is found by building the id of each plan page and comparing, so an id in another
    // form, or of a page outside the plan, matches nothing.
    auto page = std::ranges::find_if(
        plan.pages, [&](std::uint32_t p) { return image_id(p) == raw.image_id(); });
    if (page == plan.pages.end()) return bad("command.payload.discoveries.image_id");
    const auto& region = raw.region_norm();
    // The count is tested first because the later terms index up to the fourth value. A NaN fails
    // the range test, since its comparisons are false, while a region of no width or height
    // passes.
    const bool in_image = region.size() == 4 &&
                          std::ranges::all_of(region, [](double v) { return v >= 0 && v <= 1; }) &&
                          region[0] <= region[2] && region[1] <= region[3];
    if (!in_image) return bad("command.payload.discoveries.region_norm");
    auto* discovery = discoveries->add_items();
    discovery->set_image_id(raw.image_id());
    discovery->set_page_index(*page);
    discovery->mutable_candidate_ids();
    // The engine keeps no page images, so it cannot tie the region to a source of its own.
    discovery->set_status("no_source");
    discovery->set_complete(false);
    auto* polygon = discovery->mutable_page_polygon();
    // Two opposite corners become four vertices in order around the box: 0.1, 0.2, 0.5, 0.6 gives
    // (0.1, 0.2), (0.5, 0.2), (0.5, 0.6), (0.1, 0.6). The values stay fractions between 0 and 1.
    for (auto [x, y] : {std::pair{region[0], region[1]}, std::pair{region[2], region[1]},
                        std::pair{region[2], region[3]}, std::pair{region[0], region[3]}}) {
      auto* vertex = polygon->add_items();
      vertex->add_items(x);
      vertex->add_items(y);
    }
    discovery->set_reason(raw.reason());
  }
  // This counts the call being answered, one above the plan's number. The plan's own count moves
  // only when Accept copies this value back, so an advice built for a scripted cached answer
  // leaves it alone.
  advice.set_calls_used(plan.calls_used + 1);
  advice.set_max_calls(10);
  // Set to false whatever the judgments say: the answer is advice and permits no removal by
  // itself.
  advice.set_authorizes_removal(false);
  return advice;
}

Outcome<v2::DtoWatermarkAiAdvice> accept(const WatermarkStores& stores,
                                         const v2::AiAcceptRequest& request) {
  const auto& command = request.command();
  const auto& context = request.context();
  return stores.watermarks->locked([&](WatermarkState& state) -> Outcome<v2::DtoWatermarkAiAdvice> {
    auto plan = plan_of(state, context.snapshot().session_id(), command.plan_id(),
                        command.account_id(), context.request_id());
    if (!plan) return std::unexpected(plan.error());
    WatermarkPlanRecord& record = **plan;
    // This enforces the order of calls: Begin must have recorded this request id on this plan, and
    // Fail must not have closed it.
    if (!record.begun.contains(command.request_id()) ||
        record.failed.contains(command.request_id()))
      return std::unexpected(refused(grpc::StatusCode::FAILED_PRECONDITION,
                                     "editor_request_invalid", context.request_id(),
                                     "command.request_id"));
    auto advice = checked_advice(state, record, command, context.request_id());
    if (!advice) return std::unexpected(advice.error());
    // The record changes only from here on, after every check has passed, so a refused answer can
    // be followed by a corrected one under the same request id.
    record.calls_used = advice->calls_used();
    // Copied here before the reply below moves the advice away.
    record.advice = *advice;
    // A later Begin returns this id with the cached advice, so its caller learns which request the
    // answer was billed to.
    record.billed_request_id = command.request_id();
    return reply_only(std::move(*advice));
  });
}

Outcome<v2::AiFailureReply> fail(const WatermarkStores& stores, const v2::AiFailRequest& request) {
  const auto& command = request.command();
  const auto& context = request.context();
  return stores.watermarks->locked([&](WatermarkState& state) -> Outcome<v2::AiFailureReply> {
    auto plan = state.plans.find(command.plan_id());
    if (plan == state.plans.end() || plan->second.session_id != context.snapshot().session_id())
      return std::unexpected(refused(grpc::StatusCode::NOT_FOUND, "editor_resource_not_found",
                                     context.request_id(), "command.plan_id"));
    // The id need not have begun. Once it is in this set, Begin refuses to start it and Accept
    // refuses an answer for it.
    plan->second.failed.insert(command.request_id());
    v2::AiFailureReply reply;
    reply.set_status("recorded");
    return reply_only(std::move(reply));
  });
}

// The messages Begin sends for a plan, or the refusal.
std::expected<std::vector<v2::AiMaterialChunk>, grpc::Status> material_of(
    const WatermarkStores& stores, const v2::AiBeginRequest& request, const CallScript& script) {
  const auto& command = request.command();
  const auto& context = request.context();
  // The messages are returned as copies, so the stream can write them after the lock is released,
  // whatever then happens to the plan.
  return stores.watermarks->locked(
      [&](WatermarkState& state) -> std::expected<std::vector<v2::AiMaterialChunk>, grpc::Status> {
        auto plan = plan_of(state, context.snapshot().session_id(), command.plan_id(),
                            command.account_id(), context.request_id());
        if (!plan) return std::unexpected(status_of(plan.error()));
        WatermarkPlanRecord& record = **plan;
        // A failed request id cannot be begun again; another attempt at the same plan needs a new
        // one.
        if (record.failed.contains(command.request_id()))
          return std::unexpected(
              status_of(refused(grpc::StatusCode::FAILED_PRECONDITION, "editor_request_invalid",
                                context.request_id(), "command.request_id")));
        // The call is on record before any byte leaves, so a lost stream is never a free call.
        record.begun.insert(command.request_id());
        std::vector<v2::AiMaterialChunk> frames;
        // A plan that has its answer sends this single message and no material. The billed id is
        // that of the accepted request, not of the present one.
        if (record.advice) {
          auto* cached = frames.emplace_back().mutable_cached();
          cached->set_billed_request_id(record.billed_request_id);
          *cached->mutable_advice() = *record.advice;
          return frames;
        }
        if (script.cached_billed_request_id) {
          // An answer as if held from an earlier call that reviewed nothing.
          v2::AiAcceptCommand blank;
          // The plan id is the one thing checked_advice copies from the command. With no reviews
          // in it, every candidate on the plan's pages comes out as unreviewed.
          blank.set_plan_id(command.plan_id());
          auto advice = checked_advice(state, record, blank, context.request_id());
          if (!advice) return std::unexpected(status_of(advice.error()));
          auto* cached = frames.emplace_back().mutable_cached();
          cached->set_billed_request_id(*script.cached_billed_request_id);
          *cached->mutable_advice() = std::move(*advice);
          return frames;
        }
        const NamedConfiguration named = configuration_named(record, script);
        // This message goes ahead of the pieces, so the receiver knows the length and digest to
        // expect before the first of them.
        auto* sending = frames.emplace_back().mutable_sending();
        sending->set_request_id(command.request_id());
        sending->set_config_id(named.config_id);
        sending->set_config_version(named.config_version);
        sending->set_pricing_version(named.pricing_version);
        // The script can put another digest here while the body sent below stays the plan's own.
        sending->set_body_digest(script.body_digest.value_or(record.body_digest));
        sending->set_request_digest(record.request_digest);
        sending->set_body_length(record.body.size());
        // The pieces follow one another without gaps, and substr cuts the last one short: a body
        // one byte longer than two full pieces gives three, the third holding one byte at twice
        // the piece size.
        for (std::size_t offset = 0; offset < record.body.size(); offset += kMaterialPieceBytes) {
          auto* piece = frames.emplace_back().mutable_body();
          piece->set_offset(offset);
          piece->set_content(record.body.substr(offset, kMaterialPieceBytes));
        }
        return frames;
      });
}

// One Begin call: the request is read, the messages made (or taken from the script) and written
// one after another, then the stream ends with the script's status or OK.
class MaterialStreamCall final : public StreamingCall {
 public:
  MaterialStreamCall(CallEnvironment environment, std::string peer, RecordCall record,
                     WatermarkStores stores)
      : StreamingCall(environment, std::move(peer), std::move(record)), stores_(std::move(stores)) {
    StartRead(&request_);
  }

 private:
  void answer() override {
    v2::AiBeginRequest request;
    if (!read_request(request)) return;
    record(&request);
    const CallScript& script = environment_.script.next_call(kMaterialBeginPath);
    // The request moves into the callback because this function may have returned before the delay
    // ends. The script is held by reference, so the object next_call returned has to stay in place
    // until then.
    after_scripted_delay(
        script, [this, &script, request = std::move(request)] { send_material(request, script); });
  }

  // The messages of the stream, once the script's delay has passed.
  void send_material(const v2::AiBeginRequest& request, const CallScript& script) {
    // The script's status has two uses. With frames it ends the stream after them, so two frames
    // and an error status send both and then fail; without frames it ends the call at once. In
    // neither case is material_of run, so the request id is not recorded as begun and Accept will
    // refuse it.
    end_status_ = script.status.value_or(grpc::Status::OK);
    if (script.frames) {
      for (const auto& frame : *script.frames) frames_.push_back(byte_buffer_of(*frame));
    } else if (script.status) {
      Finish(*script.status);
      return;
    } else {
      // All messages are ready before the first is written, so a refusal reaches the client with
      // no message ahead of it.
      auto material = material_of(stores_, request, script);
      if (!material) {
        Finish(material.error());
        return;
      }
      for (const auto& frame : *material) frames_.push_back(byte_buffer_of(frame));
    }
    StartSendInitialMetadata();
    write_next();
  }

  // Each run starts one write or ends the stream, as gRPC allows a single write in flight. With an
  // empty list of scripted frames the first run goes straight to the end status.
  void write_next() override {
    if (next_ == frames_.size()) {
      Finish(end_status_);
      return;
    }
    // The buffer must stay alive and in place until its write completes. That holds because the
    // list belongs to the call and is not added to once writing has begun.
    StartWrite(&frames_[next_++]);
  }

  WatermarkStores stores_;
  std::vector<grpc::ByteBuffer> frames_;
  std::size_t next_ = 0;
  grpc::Status end_status_;
};

}  // namespace

// Prepare, Accept and Fail are registered as changing methods and see only the request. Inspect
// and Begin are entered under their own paths, as they also need the script, which can alter what
// they answer. Each handler keeps its own copy of the stores, so the argument need not outlive
// this function.
void add_watermark_ai_methods(MethodTable& table, const ChangingStores& changing,
                              const WatermarkStores& stores) {
  add_changing_method<WatermarkAi, v2::AiPrepareRequest, v2::DtoWatermarkAiManifest>(
      table, "Prepare", changing,
      [stores](const auto& request) { return prepare(stores, request); });
  table.emplace(
      std::string{kPlanInspectPath},
      scripted_method<v2::AiInspectRequest, v2::AiInspection>(
          [stores](const v2::AiInspectRequest& request, const CallScript& script,
                   v2::AiInspection& reply) { return inspect(stores, request, script, reply); }));
  add_changing_method<WatermarkAi, v2::AiAcceptRequest, v2::DtoWatermarkAiAdvice>(
      table, "Accept", changing, [stores](const auto& request) { return accept(stores, request); });
  add_changing_method<WatermarkAi, v2::AiFailRequest, v2::AiFailureReply>(
      table, "Fail", changing, [stores](const auto& request) { return fail(stores, request); });
  auto open = [stores](CallEnvironment environment, std::string peer, RecordCall record) {
    return new MaterialStreamCall(environment, std::move(peer), std::move(record), stores);
  };
  table.emplace(std::string{kMaterialBeginPath}, StreamMethod{std::move(open)});
}

}  // namespace wendle::standin
