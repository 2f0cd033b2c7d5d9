// The metered model call against the real stand-in engine and maker: the material reaches the
// model byte for byte with the ticket bought for its digest, a held answer buys nothing, and every
// way the call can fail gives its code, with the sidecar told of the failure exactly when it had
// handed out a material.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/sha256.hpp"
#include "commands/paid_model/post_watermark_ai_stage.hpp"
#include "services/paid_model/metered_call.hpp"
#include "tests/commands/paid_model/watermark_ai_fixture.hpp"

namespace wendle::commands::test {
namespace {

using nlohmann::json;
namespace paid = services::paid_model;

// The Authorization header and the account digests below are checked against this text, so it must
// be the token that the fixture's sign-in stores. The failure table also puts it back after each
// row.
constexpr const char* kToken = "token-of-the-test";
// It ends with a slash because a budget's id is appended to it: the table scripts the path
// "/api/model-paid/budgets/wm-table".
constexpr const char* kBudgetPath = "/api/model-paid/budgets/";
constexpr const char* kTicketPath = "/api/model-paid/call-ticket";
constexpr const char* kChatPath = "/api/model-paid/chat/completions";

// One choice with a fixed usage that adds up (5 + 2 = 7). `finish` is a parameter because a row of
// the table needs an answer that is whole in form but ended with "length".
json model_reply(const std::string& content, const std::string& finish = "stop") {
  return {{"choices",
           {{{"index", 0},
             {"finish_reason", finish},
             {"message", {{"role", "assistant"}, {"content", content}}}}}},
          {"usage", {{"prompt_tokens", 5}, {"completion_tokens", 2}, {"total_tokens", 7}}}};
}

// `text` padded with spaces (still one JSON text) to exactly `size` bytes.
std::string padded(const std::string& text, std::size_t size) {
  // The text must not be longer than `size`: the subtraction is unsigned, so it would wrap to a
  // huge count and the string's constructor would throw. Blanks after a JSON value are legal, so
  // only the size of the reply changes, not its meaning.
  return text + std::string(size - text.size(), ' ');
}

class WatermarkAiSend : public WatermarkAiFixture {
 protected:
  // Reaches the same stored login as the app under test, so a change made through it in the middle
  // of a call is seen by that call.
  services::account::AuthTokenStorage storage() {
    return app::auth_token_storage(app(), app().states().auth);
  }
  // A failed ASSERT leaves only this helper: the test is marked as failed, but the caller goes on
  // with the login it had before.
  void store_login(const std::string& token) {
    ASSERT_TRUE(services::account::write_auth_token(storage(), token));
  }
};

TEST_F(WatermarkAiSend, TheMaterialGoesToTheModelByteForByteAndAHeldAnswerBuysNothing) {
  const json manifest = prepare_plan();
  ASSERT_TRUE(manifest.contains("planId")) << manifest.dump();
  open_budget("wm-send");

  // The plan id comes from the manifest of this test's own analysis, and the budget was opened on
  // the same configuration, version and pricing (all 1) as the plan request. Differing values
  // would end in model_configuration_changed, as rows of the failure table show.
  const json sent = json_of(send(manifest["planId"], "wm-send"));
  ASSERT_EQ(sent["cached"], false) << sent.dump();
  const std::string request_id = sent["billedRequestId"];
  // The form of a random (version 4) UUID in lower case: the third group starts with 4 and the
  // fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(
      request_id,
      std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << request_id;

  // The ticket names the material's digest; the model got exactly the bytes of that digest, with
  // the ticket and nothing of the ticket request's envelope.
  const auto tickets = maker_requests_to(kTicketPath);
  // The count is asserted, not merely expected, because the next check indexes the first element.
  ASSERT_EQ(tickets.size(), 1u);
  // The whole object is compared, so an additional member in the ticket request would fail the
  // test as surely as a wrong one.
  EXPECT_EQ(json::parse(tickets[0]["body"].get<std::string>()),
            json({{"bodyDigest", manifest["bodyDigest"]},
                  {"budgetId", "wm-send"},
                  {"requestId", request_id}}));
  const auto chats = maker_requests_to(kChatPath);
  ASSERT_EQ(chats.size(), 1u);
  // The body is kept as raw text and not parsed: the digest covers bytes, and writing the JSON out
  // again could change spacing or member order and so the hash.
  const std::string body = chats[0]["body"];
  EXPECT_EQ(base::sha256_hex(body), manifest["bodyDigest"]);
  EXPECT_NE(body.find("找出页面上的水印"), std::string::npos);
  EXPECT_EQ(wendle::test::MakerStandin::header_of(chats[0], "X-Model-Call-Ticket"),
            "call-ticket-1");
  EXPECT_EQ(wendle::test::MakerStandin::header_of(chats[0], "Authorization"),
            std::string("Bearer ") + kToken);
  EXPECT_EQ(wendle::test::MakerStandin::header_of(chats[0], "Content-Type"), "application/json");

  // The sidecar began and accepted the call under the account of the token, and was told of no
  // failure; the advice and the usage are handed on as they came.
  const auto begun = engine_calls(std::string(kAiService) + "Begin");
  ASSERT_EQ(begun.size(), 1u);
  // The sidecar is given the SHA-256 of the token as the account, and the whole-object comparison
  // shows that the token itself is not sent along in the command.
  EXPECT_EQ(begun[0]["request"]["command"],
            json({{"planId", manifest["planId"]},
                  {"accountId", base::sha256_hex(std::string(kToken))},
                  {"requestId", request_id}}));
  const auto accepted = engine_calls(std::string(kAiService) + "Accept");
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_EQ(accepted[0]["request"]["command"]["requestId"], request_id);
  EXPECT_EQ(engine_ai_calls("Fail"), 0u);
  EXPECT_EQ(sent["advice"]["planId"], manifest["planId"]);
  // The model judged both candidates of the material.
  EXPECT_EQ(sent["advice"]["reviews"].size(), 2u);
  EXPECT_EQ(sent["advice"]["unreviewedIds"].size(), 0u);
  EXPECT_EQ(sent["advice"]["authorizesRemoval"], false);
  const json usage = sent["usage"];
  EXPECT_EQ(usage["total_tokens"],
            usage["prompt_tokens"].get<int>() + usage["completion_tokens"].get<int>());
  // The budget is read back through the command, so this is the maker's own count of the call and
  // not one derived from the requests seen above.
  EXPECT_EQ(json_of(call("watermark_paid_status", {{"budgetId", "wm-send"}}))["callsUsed"], 1);

  // The sidecar now holds the answer: it is handed out billed to the first call, and no ticket,
  // model request, acceptance or failure follows.
  const json again = json_of(send(manifest["planId"], "wm-send"));
  // Equality of the whole object also shows that a held answer carries no usage member, unlike the
  // first one.
  EXPECT_EQ(again,
            json({{"advice", sent["advice"]}, {"billedRequestId", request_id}, {"cached", true}}));
  EXPECT_EQ(maker_requests_to(kTicketPath).size(), 1u);
  EXPECT_EQ(maker_requests_to(kChatPath).size(), 1u);
  // The second send still asks the sidecar, since Begin is where the held answer comes from. So
  // Begin rises to two while Accept and the maker's counts stay at one.
  EXPECT_EQ(engine_ai_calls("Begin"), 2u);
  EXPECT_EQ(engine_ai_calls("Accept"), 1u);
  EXPECT_EQ(engine_ai_calls("Fail"), 0u);
}

TEST_F(WatermarkAiSend, ARequestThatDoesNotDecodeSendsNothing) {
  // Each case breaks one rule of decoding: an array with too few elements, an unknown member, a
  // missing member, and a number where a boolean is due. The expected texts are exact, down to the
  // order of the listed fields.
  const std::pair<json, std::string> cases[] = {
      {{"p", "b"}, "invalid length 2, expected struct AiSend with 3 elements"},
      {{{"planId", "p"}, {"budgetId", "b"}, {"confirmed", true}, {"x", 1}},
       "unknown field `x`, expected one of `planId`, `budgetId`, `confirmed`"},
      {{{"planId", "p"}, {"confirmed", true}}, "missing field `budgetId`"},
      {{{"planId", "p"}, {"budgetId", "b"}, {"confirmed", 1}},
       "invalid type: integer `1`, expected a boolean"},
  };
  for (const auto& [request, reason] : cases) {
    // The command is called directly because the fixture's send helper can only build a
    // well-formed request.
    EXPECT_EQ(code_of(call("watermark_ai_send", {{"sessionId", kAiSession}, {"request", request}})),
              "invalid args `request` for command `watermark_ai_send`: " + reason);
  }
  EXPECT_TRUE(maker().requests().empty());
  EXPECT_TRUE(engine_calls().empty());
}

// One row of the failure table. The engine's Begin, Accept and Fail calls take the rows' entries
// in the order of the rows that reach them.
struct Failure {
  // The rows are written with designated initializers, which C++ accepts only in the order of
  // declaration. Moving a member here means moving it in each row that sets it.
  std::string name;
  std::string code;   // exact, or a prefix when it ends with ":"
  // Zero or one in this table. A held answer can give either: revoking the grant at that point
  // expects no record, while a changed login at the same point expects one.
  std::size_t fails;  // "ai-fail" calls the engine gets
  // Shows how far a call got: 0 is refused locally, 1 has read the budget, 2 has also asked for a
  // ticket, 3 has also sent the model request. Calls to the engine are not part of it.
  std::size_t maker_requests;
  json maker_script = json::object();
  // No value and an empty object differ: without a value the row adds nothing to the engine's
  // script, while an empty object adds an entry that overrides nothing. A row that reaches Begin
  // without an entry would use up the one meant for a later row.
  std::optional<json> begin;   // the Begin entry of a row that reaches Begin ({}: the engine's own)
  std::optional<json> accept;  // the same for Accept
  json fail = json::object();  // the Fail entry of a row with a failure to record
  // What happens besides: before the call, after "ai-begin" answered, or while the model's
  // answer is on its way.
  enum class Then {
    // The first three settle the state before the call starts, the three ending in after_begin act
    // inside the wrapped stage poster, and the last one needs a second thread.
    nothing,
    revoke,
    sign_out,
    revoke_after_begin,
    new_login_after_begin,
    sign_out_after_begin,
    new_login_during_model
  } then = Then::nothing;
  std::string plan_id;  // the plan's when empty
  std::string budget_id = "wm-table";
  std::string session_id = kAiSession;
  bool confirmed = true;
};

// The script holds a list of replies per path; each row needs just one, so the entry is wrapped in
// an explicit array.
json replies(const std::string& path, json entry) { return {{path, json::array({entry})}}; }

std::vector<Failure> failure_table() {
  using Then = Failure::Then;
  const std::string budget = std::string(kBudgetPath) + "wm-table";
  // The given members are laid over a healthy budget: passing callsUsed 10 replaces the 0 and
  // leaves the matching configuration, version and pricing alone. The refusal can then only come
  // from the member under test. The path is that of wm-table, so a row with another budget id
  // would not get this reply.
  auto budget_reply = [&](json members) {
    json data = {{"configId", 1}, {"version", 1}, {"pricingVersion", 1}, {"callsUsed", 0}};
    data.update(members);
    return replies(budget, {{"json", {{"code", 0}, {"data", data}}}});
  };
  // Well-formed but empty advice, for rows in which the call must fail before the sidecar is asked
  // to accept the answer. Those rows therefore have no Accept entry.
  const std::string stand_in_advice = R"({"reviews":[],"discoveries":[]})";
  // Valid JSON that names a candidate the plan does not have. It passes the checks on the model's
  // reply and is refused only by the sidecar at Accept.
  const std::string unknown_review =
      R"({"reviews":[{"candidate_id":"nope","judgment":"watermark","reason":"x"}]})";
  const json own = json::object();
  // The order of the rows matters, because the engine's entries are handed out in that order. The
  // two size rows mark both sides of a limit: 1,048,576 bytes are still read and give the
  // refusal's own code, while 1,048,577 bytes give model_response_invalid.
  std::vector<Failure> rows = {
      // Refused before anything is sent.
      {.name = "revoked before the call",
       .code = "watermark_ai_grant_revoked",
       .fails = 0,
       .maker_requests = 0,
       .then = Then::revoke},
      {.name = "not confirmed",
       .code = "watermark_ai_material_confirmation_required",
       .fails = 0,
       .maker_requests = 0,
       .confirmed = false},
      {.name = "a budget id of 65 bytes",
       .code = "watermark_ai_material_confirmation_required",
       .fails = 0,
       .maker_requests = 0,
       .budget_id = std::string(65, 'b')},
      {.name = "a plan id with a dot",
       .code = "watermark_ai_material_confirmation_required",
       .fails = 0,
       .maker_requests = 0,
       .plan_id = "plan.1"},
      {.name = "signed out",
       .code = "model_login_required",
       .fails = 0,
       .maker_requests = 0,
       .then = Then::sign_out},
      // The budget refuses; nothing was handed out, so nothing is recorded.
      {.name = "an unknown budget",
       .code = "model_budget_unknown",
       .fails = 0,
       .maker_requests = 1,
       .budget_id = "wm-none"},
      {.name = "a blocked budget",
       .code = "model_budget_exceeded",
       .fails = 0,
       .maker_requests = 1,
       .maker_script = budget_reply({{"blocked", true}})},
      {.name = "ten calls used",
       .code = "model_budget_exceeded",
       .fails = 0,
       .maker_requests = 1,
       .maker_script = budget_reply({{"callsUsed", 10}})},
      {.name = "a session id the stage refuses",
       .code = "watermark_ai_request_invalid",
       .fails = 0,
       .maker_requests = 1,
       .session_id = "bad/id"},
      {.name = "an unknown plan",
       .code = "editor_resource_not_found:",
       .fails = 0,
       .maker_requests = 1,
       .begin = own,
       .plan_id = "plan-none"},
      {.name = "a material whose digest is not its body's",
       .code = "sidecar_bytes_digest_mismatch",
       .fails = 0,
       .maker_requests = 1,
       .begin = json{{"bodyDigest", std::string(64, '0')}}},
      {.name = "revoked at a held answer",
       .code = "watermark_ai_grant_revoked",
       .fails = 0,
       .maker_requests = 1,
       .begin = json{{"cached", json::object()}},
       .then = Then::revoke_after_begin},
      // Once a material was handed out, every failure is recorded, once.
      {.name = "another login at a held answer",
       .code = "watermark_ai_account_changed",
       .fails = 1,
       .maker_requests = 1,
       .begin = json{{"cached", json::object()}},
       .then = Then::new_login_after_begin},
      {.name = "another login after the material",
       .code = "watermark_ai_account_changed",
       .fails = 1,
       .maker_requests = 1,
       .begin = own,
       .then = Then::new_login_after_begin},
      {.name = "signed out after the material",
       .code = "watermark_ai_account_changed",
       .fails = 1,
       .maker_requests = 1,
       .begin = own,
       .then = Then::sign_out_after_begin},
      {.name = "revoked after the material",
       .code = "watermark_ai_grant_revoked",
       .fails = 1,
       .maker_requests = 1,
       .begin = own,
       .then = Then::revoke_after_begin},
      {.name = "a material of another configuration",
       .code = "model_configuration_changed",
       .fails = 1,
       .maker_requests = 1,
       .begin = json{{"configuration", {{"configId", "2"}}}}},
      {.name = "a material of another pricing",
       .code = "model_configuration_changed",
       .fails = 1,
       .maker_requests = 1,
       .begin = json{{"configuration", {{"pricingVersion", 2}}}}},
      {.name = "the ticket refused",
       .code = "model_budget_exceeded",
       .fails = 1,
       .maker_requests = 2,
       .maker_script = replies(
           kTicketPath,
           {{"status", 402}, {"json", {{"code", 402}, {"message", "model_budget_exceeded"}}}}),
       .begin = own},
      {.name = "a ticket that is a number",
       .code = "model_response_invalid",
       .fails = 1,
       .maker_requests = 2,
       .maker_script = replies(kTicketPath, {{"json", {{"code", 0}, {"data", {{"ticket", 7}}}}}}),
       .begin = own},
      // The model request went out; its outcome is never sent again.
      {.name = "the model finds the balance too low",
       .code = "model_balance_insufficient",
       .fails = 1,
       .maker_requests = 3,
       .maker_script = replies(
           kChatPath, {{"status", 402}, {"json", {{"message", "model_balance_insufficient"}}}}),
       .begin = own},
      {.name = "the model refuses the login",
       .code = "model_login_required",
       .fails = 1,
       .maker_requests = 3,
       .maker_script = replies(kChatPath, {{"status", 401}, {"json", {{"code", 401}}}}),
       .begin = own},
      {.name = "an error page",
       .code = "model_response_invalid",
       .fails = 1,
       .maker_requests = 3,
       .maker_script = replies(kChatPath, {{"status", 500},
                                           {"body", "<html>busy</html>"},
                                           {"headers", {{"Content-Type", "text/html"}}}}),
       .begin = own},
      {.name = "a refusal of exactly 1 MiB is read",
       .code = "model_upstream_uncertain",
       .fails = 1,
       .maker_requests = 3,
       .maker_script = replies(
           kChatPath, {{"status", 503},
                       {"body", padded(R"({"message":"model_upstream_uncertain"})", 1'048'576)}}),
       .begin = own},
      {.name = "an answer one byte over 1 MiB",
       .code = "model_response_invalid",
       .fails = 1,
       .maker_requests = 3,
       .maker_script = replies(
           kChatPath,
           {{"body", padded(model_reply(stand_in_advice).dump(), 1'048'577)}, {"chunked", true}}),
       .begin = own},
      {.name = "an answer cut at its length",
       .code = "model_response_invalid",
       .fails = 1,
       .maker_requests = 3,
       .maker_script = replies(kChatPath, {{"json", model_reply(stand_in_advice, "length")}}),
       .begin = own},
      {.name = "another login during the model request",
       .code = "watermark_ai_account_changed",
       .fails = 1,
       .maker_requests = 3,
       .maker_script =
           replies(kChatPath, {{"json", model_reply(stand_in_advice)}, {"delayMs", 3000}}),
       .begin = own,
       .then = Then::new_login_during_model},
      {.name = "the sidecar refuses the answer",
       .code = "editor_request_invalid:",
       .fails = 1,
       .maker_requests = 3,
       .maker_script = replies(kChatPath, {{"json", model_reply(unknown_review)}}),
       .begin = own,
       .accept = own},
      {.name = "the refusal stands when recording the failure fails",
       .code = "editor_request_invalid:",
       .fails = 1,
       .maker_requests = 3,
       .maker_script = replies(kChatPath, {{"json", model_reply(unknown_review)}}),
       .begin = own,
       .accept = own,
       .fail = json{{"status", {{"code", 9}, {"errorDetail", {{"reasonCode", "editor_busy"}}}}}}},
  };
  return rows;
}

// The engine's entries for the table: per method, one counted entry per row that reaches it.
std::string engine_script_for(const std::vector<Failure>& rows) {
  json methods = {{std::string(kAiService) + "Begin", json::array()},
                  {std::string(kAiService) + "Accept", json::array()},
                  {std::string(kAiService) + "Fail", json::array()}};
  // Each entry is good for a single call, so the next call of the same method moves on to the next
  // row's entry.
  auto add = [&](const char* method, json entry) {
    entry["calls"] = 1;
    methods[std::string(kAiService) + method].push_back(std::move(entry));
  };
  // A row may add to several methods: "the sidecar refuses the answer" adds one entry each to
  // Begin, Accept and Fail, while "not confirmed" adds none.
  for (const Failure& row : rows) {
    if (row.begin) add("Begin", *row.begin);
    if (row.accept) add("Accept", *row.accept);
    if (row.fails > 0) add("Fail", row.fail);
  }
  // The outer braces are cut off because the script is given as bare members, the form the Inspect
  // script in the last test has too: {"a":[]} becomes "a":[].
  const std::string text = methods.dump();
  return text.substr(1, text.size() - 2);
}

TEST_F(WatermarkAiSend, EachFailureGivesItsCodeAndIsRecordedOnlyOnceAMaterialWasHandedOut) {
  using Then = Failure::Then;
  const std::vector<Failure> rows = failure_table();
  // The script is set before prepare_plan makes the test's first calls to the engine. It names
  // only Begin, Accept and Fail, so opening, analysing and preparing use up none of the counted
  // entries.
  script(engine_script_for(rows));
  const json manifest = prepare_plan();
  ASSERT_TRUE(manifest.contains("planId")) << manifest.dump();
  open_budget("wm-table");

  // All rows share one plan and one budget, so each must leave the login as it found it and use up
  // exactly its own engine entries.
  for (const Failure& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(maker().script(row.maker_script));
    // A fresh flag for each row, so a revocation does not carry over. It is atomic because the
    // call reads it through a pointer while the test may set it midway.
    std::atomic<bool> revoked = row.then == Then::revoke;
    if (row.then == Then::sign_out) {
      ASSERT_TRUE(services::account::clear_auth_token(storage()));
    }
    const auto after_begin = [&] {
      if (row.then == Then::revoke_after_begin) revoked = true;
      if (row.then == Then::new_login_after_begin) store_login("token-of-another");
      if (row.then == Then::sign_out_after_begin) {
        ASSERT_TRUE(services::account::clear_auth_token(storage()));
      }
    };
    // The real poster to the sidecar is wrapped, and call_paid_model is called directly instead of
    // through the command. This lets the test supply its own revocation flag and act between two
    // stages of one call.
    const auto posted = ai_stage_poster(app(), app().states().editor_sidecar);
    const paid::MeteredCallContext context{
        .storage = storage(),
        .post_stage = [&](std::string_view session, std::string_view stage, base::JsonValue body) {
          // The reply is fetched first and the change made afterwards. The sidecar thus has
          // already answered Begin under the old login, and the caller meets the new state when it
          // goes on with that reply.
          auto reply = posted(session, stage, std::move(body));
          if (stage == kAiBeginStage) after_begin();
          return reply;
        }};
    // The recorded requests pile up over the whole table, so each row is judged by the difference
    // from these counts.
    const std::size_t maker_before = maker().requests().size();
    const std::size_t fails_before = engine_ai_calls("Fail");
    // The login changes while the model's delayed answer is on its way.
    std::thread meanwhile;
    // Taken before the thread and the call start. Read any later, it could already include this
    // row's model request, and the thread would wait for one more that never comes.
    const std::size_t chats_before = maker_requests_to(kChatPath).size();
    if (row.then == Then::new_login_during_model) {
      // The thread polls until the maker has recorded the model request and then changes the
      // login. The scripted delay of 3000 ms against polls of 10 ms leaves ample time to do so
      // before the answer arrives.
      meanwhile = std::thread([&] {
        // Bounds the wait, so a call that fails before its model request cannot leave the join
        // below hanging forever.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (maker_requests_to(kChatPath).size() == chats_before &&
               std::chrono::steady_clock::now() < give_up)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        store_login("token-of-another");
      });
    }

    const types::AiSend request{
        .plan_id = row.plan_id.empty() ? std::string(manifest["planId"]) : row.plan_id,
        .budget_id = row.budget_id,
        .confirmed = row.confirmed};
    auto result = paid::call_paid_model(context, row.session_id, request, &revoked);
    // Joined before any assertion that can leave the test: destroying a std::thread that is still
    // joinable ends the whole program, and the thread refers to locals of this iteration.
    if (meanwhile.joinable()) meanwhile.join();

    // A row that succeeds against expectation stops the test here, since the lines below read the
    // error. The printed answer is cut to 300 characters.
    ASSERT_FALSE(result) << result->dump().substr(0, 300);
    // The codes with a trailing colon are followed by details from the sidecar, so only the prefix
    // is compared.
    if (row.code.ends_with(':')) {
      EXPECT_TRUE(result.error().code.starts_with(row.code)) << result.error().code;
    } else {
      EXPECT_EQ(result.error().code, row.code);
    }
    EXPECT_EQ(engine_ai_calls("Fail") - fails_before, row.fails);
    EXPECT_EQ(maker().requests().size() - maker_before, row.maker_requests);
    // Undoes the row's sign-out or other login. The plan was prepared under this token's account,
    // so without this the next row would fail for its login and not for its own reason.
    store_login(kToken);
  }
  // Every row's scripted call was made: none of the engine's entries is left over.
  EXPECT_EQ(engine_ai_calls("Begin"),
            std::ranges::count_if(rows, [](const Failure& row) { return row.begin.has_value(); }));
  // Two rows have an Accept entry, both with the review of an unknown candidate. A further row
  // that gets as far as Accept has to raise this number.
  EXPECT_EQ(engine_ai_calls("Accept"), 2u);
}

TEST_F(WatermarkAiSend, AGrantHoldsOnlyForAPlanInspectedOnTheBudgetsConfiguration) {
  // The counted entry changes only the first Inspect, whose configVersion 2 differs from the
  // version 1 the budget was opened on. The next Inspect gets the engine's own answer, which
  // matches.
  script(std::string("\"") + std::string(kAiService) +
         R"(Inspect": [{"calls": 1, "configuration": {"configVersion": 2}}])");
  const json manifest = prepare_plan();
  open_budget("wm-grant");
  // The request is given as an array, so its members are told apart by position: the grant's id,
  // the plan, the budget and the confirmation.
  auto grant = [&](const std::string& id) {
    return call(
        "watermark_ai_agent_grant",
        {{"sessionId", kAiSession}, {"request", {id, manifest["planId"], "wm-grant", true}}});
  };
  // The two attempts differ in their grant id alone. The plan and the budget stay the same, so the
  // different outcome comes from what Inspect reports.
  EXPECT_EQ(code_of(grant(std::string(32, 'a'))), "model_configuration_changed");
  const json granted = json_of(grant(std::string(32, 'b')));
  EXPECT_EQ(granted["state"], "pending");
  EXPECT_EQ(granted["analysisId"], manifest["analysisId"]);
  // Two calls show that the refused attempt also asked the sidecar, and that the second one
  // inspected the plan anew instead of relying on the earlier result.
  EXPECT_EQ(engine_ai_calls("Inspect"), 2u);
}

}  // namespace
}  // namespace wendle::commands::test
