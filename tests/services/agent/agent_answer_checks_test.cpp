// The checks of an agent run's final reply: a well-formed reply of each kind passes, and each rule
// of the candidate and extract records refuses what it should, one table per kind.
#include "services/agent/agent_answer_checks.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace wendle::services::agent {
namespace agent_answer_checks_test {

using nlohmann::json;

// Tests the reply check by small departures from replies that pass. The builders answer(), task()
// and extract() each return a complete valid reply; a table then lists changes to it and whether
// the changed reply may still pass. expect_cases applies each change to its own copy, sends it
// through JSON text and hands it to check_agent_final_reply together with the run the reply must
// belong to. Where a change would upset a second rule too, the case adjusts the related members,
// so that a refusal points to the one rule it names.
constexpr const char* kRun = "agent-run-1";
// A SHA-256 digest in hex has 64 digits; lower case matters, as the upper-case row of the task
// table shows.
const std::string kDigest(64, 'a');

json answer() {
  return {{"kind", "answer"},
          {"answer", "Two pages."},
          {"readPages", {1, 2}},
          {"requestId", kRun},
          {"status", "completed"}};
}

// Its two pages show both forms of a source entry. Page 1 is taken over unchanged from page 3 of a
// document and names that document and its revision. Page 2 was made new: it is marked modified,
// its source page is null and it names no document. The page count equals the number of entries.
json candidate(const std::string& output_id, std::uint64_t size) {
  return {{"outputId", output_id},
          {"pageSources",
           {{{"outputPage", 1},
             {"modified", false},
             {"sourcePage", 3},
             {"documentId", "document-1"},
             {"artifactRevisionId", "revision-1-1"}},
            {{"outputPage", 2}, {"modified", true}, {"sourcePage", nullptr}}}},
          {"pageCount", 2},
          {"fileSize", size},
          {"schemaVersion", 3},
          {"requestId", kRun},
          {"artifactRevisionId", "revision-1-1"},
          {"title", "Summary"},
          {"operation", "extract"},
          {"verificationStatus", "pass_with_warning"},
          {"candidateStatus", "ready"},
          {"exportStatus", "not_exported"},
          {"expiresInSeconds", 600},
          {"sha256", kDigest}};
}

// The two sizes add up to 20,000,000 + 13,554,432 = 33,554,432 bytes, exactly 32 MiB, so the valid
// reply already stands at the limit for all candidates together.
json task() {
  return {{"kind", "task"},
          {"candidates", {candidate("out-1", 20'000'000), candidate("out-2", 13'554'432)}},
          {"schemaVersion", 5},
          {"requestId", kRun},
          {"artifactRevisionId", "revision-1-1"},
          {"status", "completed"}};
}

// The selected pages are deliberately out of order. The source entries follow them as 5, 2, 9 with
// output pages 1, 2, 3, while startPage and endPage are the lowest and highest selected page, 2
// and 9, not the first and last.
json extract() {
  json sources = json::array();
  // Output pages are numbered from 1 without gaps, whatever source page they come from.
  int output_page = 1;
  for (int page : {5, 2, 9}) {
    sources.push_back({{"outputPage", output_page++},
                       {"sourcePage", page},
                       {"documentId", "document-1"},
                       {"artifactRevisionId", "revision-1-1"}});
  }
  return {{"kind", "extract"},
          {"selectedPages", {5, 2, 9}},
          {"pageSources", sources},
          {"schemaVersion", 4},
          {"candidateSchemaVersion", 2},
          {"verificationStatus", "pass"},
          {"candidateStatus", "ready"},
          {"exportStatus", "not_exported"},
          {"outputId", "out-1"},
          {"artifactRevisionId", "revision-1-1"},
          {"sha256", kDigest},
          {"fileSize", 1000},
          {"pageCount", 3},
          {"startPage", 2},
          {"endPage", 9},
          {"requestId", kRun},
          {"status", "completed"}};
}

// A row names a change, applies it to a valid reply in place and says whether the result is still
// acceptable.
struct Case {
  const char* what;
  std::function<void(json&)> change;
  bool passes;
};

void expect_cases(const json& base, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // A new copy for each row keeps one change from leaking into the next.
    json reply = base;
    c.change(reply);
    // As the reply reaches the checks: read from text, non-negative integers held as unsigned.
    reply = json::parse(reply.dump());
    // The run is always kRun, so a row tests a foreign run by changing the reply. A failure prints
    // the changed reply in full.
    EXPECT_EQ(check_agent_final_reply(reply, kRun), c.passes) << c.what << ": " << reply.dump();
  }
}

TEST(AgentAnswerChecks, AnAnswerNeedsItsRunItsTextAndPositivePageNumbers) {
  // An empty page list is fine but a missing one is not: the member is required, its entries are
  // optional. Each entry must be a whole number from 1 up. 2.0 is refused although its value is
  // whole, because it comes back from the text as a floating-point number.
  expect_cases(answer(),
               {
                   {"as it is", [](json&) {}, true},
                   {"no pages read", [](json& r) { r["readPages"] = json::array(); }, true},
                   {"another run", [](json& r) { r["requestId"] = "agent-run-2"; }, false},
                   {"no run", [](json& r) { r.erase("requestId"); }, false},
                   {"status running", [](json& r) { r["status"] = "running"; }, false},
                   {"unknown kind", [](json& r) { r["kind"] = "note"; }, false},
                   {"blank answer", [](json& r) { r["answer"] = " \n "; }, false},
                   {"page 0", [](json& r) { r["readPages"] = {0}; }, false},
                   {"page as text", [](json& r) { r["readPages"] = {"1"}; }, false},
                   {"page 2.0", [](json& r) { r["readPages"] = {2.0}; }, false},
                   {"negative page", [](json& r) { r["readPages"] = {-1}; }, false},
                   {"no pages member", [](json& r) { r.erase("readPages"); }, false},
                   {"not an object", [](json& r) { r = json::array({1}); }, false},
               });
}

TEST(AgentAnswerChecks, TaskCandidatesAreCheckedMemberByMember) {
  // These three pick the parts that many rows change: the first candidate, its page taken from a
  // document and its newly made page. They return references; with a copy the change would be lost
  // and the row would test the valid reply.
  auto first = [](json& r) -> json& { return r["candidates"][0]; };
  auto first_page = [](json& r) -> json& { return r["candidates"][0]["pageSources"][0]; };
  auto made_page = [](json& r) -> json& { return r["candidates"][0]["pageSources"][1]; };
  // Most rows change a single member. Limits are tried just outside: 601 and 0 seconds fail where
  // the valid reply has 600, and one more byte on the second file breaks the total though neither
  // file is too large alone. A title of spaces is refused but an operation of one space passes, so
  // the operation only has to be non-empty.
  expect_cases(
      task(),
      {
          {"as it is (32 MiB in all)", [](json&) {}, true},
          {"one byte over 32 MiB in all",
           [&](json& r) { r["candidates"][1]["fileSize"] = 13'554'433; }, false},
          {"no candidate", [](json& r) { r["candidates"] = json::array(); }, false},
          {"101 candidates",
           [](json& r) {
             r["candidates"] = json::array();
             // The identifiers run from "o0" to "o100" and each file has one byte, so neither the
             // duplicate rule nor the size limit can be the cause; only the count of 101 is.
             for (int i = 0; i < 101; ++i)
               r["candidates"].push_back(candidate("o" + std::to_string(i), 1));
           },
           false},
          {"100 candidates",
           [](json& r) {
             // The counterpart to the row above: built in the same way with one candidate fewer,
             // it passes, which puts the limit at exactly 100.
             r["candidates"] = json::array();
             for (int i = 0; i < 100; ++i)
               r["candidates"].push_back(candidate("o" + std::to_string(i), 1));
           },
           true},
          {"the same output twice", [&](json& r) { r["candidates"][1]["outputId"] = "out-1"; },
           false},
          {"schema 4", [](json& r) { r["schemaVersion"] = 4; }, false},
          {"size 0", [&](json& r) { first(r)["fileSize"] = 0; }, false},
          {"size 1.5", [&](json& r) { first(r)["fileSize"] = 1.5; }, false},
          {"no size", [&](json& r) { first(r).erase("fileSize"); }, false},
          {"expires in 601 s", [&](json& r) { first(r)["expiresInSeconds"] = 601; }, false},
          {"expires at once", [&](json& r) { first(r)["expiresInSeconds"] = 0; }, false},
          {"upper-case digest", [&](json& r) { first(r)["sha256"] = std::string(63, 'a') + "A"; },
           false},
          {"page count off", [&](json& r) { first(r)["pageCount"] = 3; }, false},
          {"another revision", [&](json& r) { first(r)["artifactRevisionId"] = "revision-1-2"; },
           false},
          {"another run", [&](json& r) { first(r)["requestId"] = "agent-run-2"; }, false},
          {"blank title", [&](json& r) { first(r)["title"] = "   "; }, false},
          {"empty operation", [&](json& r) { first(r)["operation"] = ""; }, false},
          {"operation of one space", [&](json& r) { first(r)["operation"] = " "; }, true},
          {"exported already", [&](json& r) { first(r)["exportStatus"] = "succeeded"; }, false},
          {"source page 0", [&](json& r) { first_page(r)["sourcePage"] = 0; }, false},
          {"source page without document", [&](json& r) { first_page(r).erase("documentId"); },
           false},
          {"first output page 0", [&](json& r) { first_page(r)["outputPage"] = 0; }, false},
          {"output pages 1, 3", [&](json& r) { made_page(r)["outputPage"] = 3; }, false},
          {"a made page not modified", [&](json& r) { made_page(r)["modified"] = false; }, false},
          {"a made page with a document",
           [&](json& r) { made_page(r)["documentId"] = "document-1"; }, false},
          {"a made page with null document and revision",
           [&](json& r) {
             // The valid reply leaves both members out; null must count the same as absent for a
             // made page.
             made_page(r)["documentId"] = nullptr;
             made_page(r)["artifactRevisionId"] = nullptr;
           },
           true},
      });
}

TEST(AgentAnswerChecks, AnExtractFollowsItsSelectedPagesInTheirOrder) {
  // The rows on start and end try page 5, which is selected and even comes first, yet is neither
  // the lowest nor the highest. A single file may have the full 33,554,432 bytes but not one more.
  // Unlike a task's candidates, an extract does not pass with warnings.
  expect_cases(
      extract(),
      {
          {"pages 5, 2, 9 in that order", [](json&) {}, true},
          {"entries in the order 2, 5, 9",
           [](json& r) {
             // The same three pages as selected, only swapped, so a comparison that ignored the
             // order would let this through.
             r["pageSources"][0]["sourcePage"] = 2;
             r["pageSources"][1]["sourcePage"] = 5;
           },
           false},
          {"a page twice",
           [](json& r) {
             // Selection and entries agree on 5, 5, 9. As 2 is gone, the lowest page is now 5 and
             // startPage follows, which leaves the repetition as the only fault.
             r["selectedPages"] = {5, 5, 9};
             r["pageSources"][1]["sourcePage"] = 5;
             r["startPage"] = 5;
           },
           false},
          {"page 0",
           [](json& r) {
             // Selection, entry and startPage all move to 0 together, so the reply agrees with
             // itself and fails only because pages begin at 1.
             r["selectedPages"][1] = 0;
             r["pageSources"][1]["sourcePage"] = 0;
             r["startPage"] = 0;
           },
           false},
          {"21 pages",
           [](json& r) {
             // Both lists are rebuilt with pages 1 to 21 in step, each page once and in order.
             r["selectedPages"] = json::array();
             r["pageSources"] = json::array();
             for (int p = 1; p <= 21; ++p) {
               r["selectedPages"].push_back(p);
               r["pageSources"].push_back({{"outputPage", p},
                                           {"sourcePage", p},
                                           {"documentId", "d"},
                                           {"artifactRevisionId", "revision-1-1"}});
             }
             // The count and the range are brought into line with the new lists, so what remains
             // to be refused is the number of pages.
             r["pageCount"] = 21;
             r["startPage"] = 1;
             r["endPage"] = 21;
           },
           false},
          {"one entry too many",
           [](json& r) {
             // The extra entry continues the numbering with output page 4, but no selected page
             // belongs to it and the page count still says 3.
             r["pageSources"].push_back({{"outputPage", 4},
                                         {"sourcePage", 1},
                                         {"documentId", "d"},
                                         {"artifactRevisionId", "revision-1-1"}});
           },
           false},
          {"verified with warnings", [](json& r) { r["verificationStatus"] = "pass_with_warning"; },
           false},
          {"start page off", [](json& r) { r["startPage"] = 5; }, false},
          {"end page off", [](json& r) { r["endPage"] = 5; }, false},
          {"file of 32 MiB", [](json& r) { r["fileSize"] = 33'554'432; }, true},
          {"file over 32 MiB", [](json& r) { r["fileSize"] = 33'554'433; }, false},
          {"entry of another revision",
           [](json& r) { r["pageSources"][2]["artifactRevisionId"] = "revision-1-2"; }, false},
          {"candidate schema 3", [](json& r) { r["candidateSchemaVersion"] = 3; }, false},
      });
}

}  // namespace agent_answer_checks_test
}  // namespace wendle::services::agent
