// The source commands end to end on a real document with text, against the real stand-in engine
// without scripts: the revision a listing names is the one its sources are read, inspected and
// deleted under, and a deletion leaves that listing stale.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/commands/command_fixture.hpp"

namespace wendle::commands::test {
namespace source_flow_test {

using nlohmann::json;

// One page with two text objects: "Hello world" and "Second line".
std::filesystem::path write_pdf_with_text(const std::filesystem::path& folder) {
  const auto path = folder / "text.pdf";
  std::ofstream(path, std::ios::binary) << editor::test_pdf::make_text_pdf(
      "BT /F1 12 Tf 20 250 Td (Hello world) Tj ET\n"
      "BT /F1 12 Tf 20 200 Td (Second line) Tj ET\n");
  return path;
}

// The command's JSON answer, or {"error": code}.
json source_flow_answer(const app::testing::CallResult& result) {
  if (!result.answer) return {{"error", result.answer.error().code}};
  const auto* text = std::get_if<app::JsonText>(&*result.answer);
  return text ? json::parse(text->text) : json{{"error", "not JSON"}};
}

class SourceFlow : public CommandFixture {};

TEST_F(SourceFlow, AListedSourceIsReadInspectedAndDeletedUnderTheListingsRevision) {
  const json session = open_session(write_pdf_with_text(dir.path()));
  const std::string id = session["sessionId"];

  const json listed =
      source_flow_answer(call("editor_sources", {{"sessionId", id}, {"page", 0}, {"offset", 0}}));
  ASSERT_EQ(listed["total"], 2) << listed.dump();
  const std::string revision = listed["revision"];
  EXPECT_NE(revision, session["artifactRevisionId"]);
  const json first = listed["items"][0];
  EXPECT_EQ(first["textPreview"], "Hello world");

  const json source = {
      {"sessionId", id}, {"page", 0}, {"sourceId", first["sourceId"]}, {"revision", revision}};
  json at_six = source;
  at_six["offset"] = 6;
  const json detail = source_flow_answer(call("editor_source_detail", at_six));
  EXPECT_EQ(detail["revision"], revision) << detail.dump();
  EXPECT_EQ(detail["text"], "world");

  const json inspected = source_flow_answer(call("editor_unknown_unicode_inspect", source));
  EXPECT_EQ(inspected["sourceId"], first["sourceId"]) << inspected.dump();

  const json prepared = source_flow_answer(call("editor_source_delete_prepare", source));
  ASSERT_TRUE(prepared.contains("confirmationId")) << prepared.dump();
  EXPECT_EQ(prepared["textPreview"], "Hello world");
  const json deleted = source_flow_answer(call(
      "editor_source_delete_commit",
      {{"sessionId", id}, {"confirmationId", prepared["confirmationId"]}, {"confirmed", true}}));
  ASSERT_TRUE(deleted.contains("artifactRevisionId")) << deleted.dump();
  EXPECT_NE(deleted["artifactRevisionId"], session["artifactRevisionId"]);

  // The deletion made a new revision, so the listing it was chosen from no longer holds.
  at_six["offset"] = 0;
  const std::string stale = source_flow_answer(call("editor_source_detail", at_six))["error"];
  EXPECT_TRUE(stale.starts_with("editor_revision_conflict")) << stale;
  const json relisted =
      source_flow_answer(call("editor_sources", {{"sessionId", id}, {"page", 0}, {"offset", 0}}));
  EXPECT_NE(relisted["revision"], revision) << relisted.dump();
}

}  // namespace source_flow_test
}  // namespace wendle::commands::test
