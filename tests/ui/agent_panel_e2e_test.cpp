// The agent panel in the window of the program built with the build switches on, at its smallest
// size (960 x 680) under the test display, against the stand-in engine and maker: a question
// asked after the sign-in it needs, its run followed until the answer, written in Markdown, shows
// as elements; the answer's link opens in the browser through the shell; the conversation comes
// back when the panel opens again and from the list of conversations; the next question carries
// the first pair as its history; and an extract the agent built is looked at and saved with the
// engine's bytes. Every screen is kept as a picture and checked for controls that stick out or
// overlap.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop_player.hpp"
#include "standin/engine/sessions/artifact_content.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/support/run_tool.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
// Named after the file: the test files of this folder are compiled together in batches.
namespace agent_panel_e2e {
namespace {

namespace fs = std::filesystem;

// The run id of the first ticket the stand-in maker issues.
constexpr const char* kFirstRun = "agent-run-1";
constexpr const char* kQuestion = "这份文档讲了什么？";
// An answer that only reads right as Markdown: emphasis, a list and a link.
constexpr const char* kAnswer =
    "The document has **three pages**:\n\n- the *first* page\n- the second page\n- the third "
    "page\n\nSee [the guide](https://example.com/guide) for more.";
constexpr const char* kGuide = "https://example.com/guide";
// The size an extract answer is scripted with; the engine tells its real extract's in its place.
constexpr std::uint64_t kExtractFileBytes = 200'000;

std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

base::JsonValue conversation(const base::JsonValue& turns) {
  return {{"conversationId", {{"case2", "conversation-1"}}}, {"messages", {{"items", turns}}}};
}

class AgentPanel : public WindowedWorkbenchTest {
 protected:
  // A browser in place of the desktop's that writes down what it was asked to open, and an
  // engine whose agent answers the first question with `first_result()` and keeps the
  // conversation the way a real one would report it.
  WorkbenchOptions options() override {
    const base::JsonValue turns = {
        {{"role", "user"}, {"content", kQuestion}, {"eventId", "e-1"}},
        {{"role", "assistant"}, {"content", kAnswer}, {"eventId", "e-2"}}};
    const base::JsonValue none = {{"conversationId", {{"case1", base::JsonValue::object()}}},
                                  {"messages", {{"items", base::JsonValue::array()}}}};
    const base::JsonValue task = {{"events",
                                   {{{"event", {{"textDelta", {{"text", "Reading page 1. "}}}}}},
                                    {{"pauseMs", pause_ms_}},
                                    {{"event", {{"textDelta", {{"text", "Reading page 2."}}}}}},
                                    {{"event", {{"agentResult", first_result()}}}},
                                    {{"event", {{"status", {{"state", "TASK_COMPLETED"}}}}}}}}};
    const base::JsonValue listed = {{"sessions",
                                     {{"items",
                                       {{{"conversationId", "conversation-1"},
                                         {"updatedAt", 1766100000},
                                         {"title", "页数"}}}}}}};
    const base::JsonValue methods = {
        {"/kelvor.sidecar.v2.AgentService/StartChat", {{{"calls", 1}, {"task", task}}}},
        {"/kelvor.sidecar.v2.AgentService/GetCurrent",
         {{{"calls", 1}, {"reply", none}}, {{"reply", conversation(turns)}}}},
        {"/kelvor.sidecar.v2.AgentService/ListConversations", {{{"reply", listed}}}},
        {"/kelvor.sidecar.v2.AgentService/GetHistory", {{{"reply", conversation(turns)}}}},
        {"/kelvor.sidecar.v2.AgentService/CancelRun", {{{"reply", {{"cancelled", true}}}}}}};
    std::ofstream(script_) << base::JsonValue{{"methods", methods}}.dump();
    return {.environment = {{"KELVOR_STANDIN_SCRIPT", script_.string()},
                            {"KELVOR_STANDIN_CALL_LOG", call_log_.string()},
                            {"PATH", path_with_link_recorder(root_ / "bin", opened_links_)}}};
  }

  virtual base::JsonValue first_result() {
    return {{"case1",
             {{"kind", "answer"},
              {"answer", kAnswer},
              {"readPages", {{"items", {1, 2, 3}}}},
              {"requestId", kFirstRun},
              {"status", "completed"},
              {"conversationId", "conversation-1"}}}};
  }

  // Opens the document in the program built with the switches on, then the agent panel.
  void open_panel() {
    ASSERT_NO_FATAL_FAILURE(
        start(wendle::build_paths::all_screens_program(), {document_.string()}));
    WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
    click(R"([data-action="agent"]:not([disabled]))");
    WORKBENCH_ASSERT_OK(page_->wait_for("[data-agent-pane]"));
  }

  // Types `question` and sends it.
  void ask(const std::string& question) {
    auto box = page_->wait_for("textarea[data-agent-question]");
    WORKBENCH_ASSERT_OK(box);
    WORKBENCH_ASSERT_OK(page_->replace_text(*box, question));
    click(R"([data-action="agent-send"]:not([disabled]))");
  }

  // The engine's calls of `method` ("AgentService/StartChat"), one JSON line each.
  std::vector<std::string> engine_calls(const std::string& method) {
    return logged_engine_calls(call_log_, "kelvor.sidecar.v2." + method);
  }

  // How long the first run is silent after what it read first.
  int pause_ms_ = 2500;
  const fs::path script_ = root_ / "engine script.json";
  const fs::path call_log_ = root_ / "engine calls.jsonl";
  const fs::path opened_links_ = root_ / "opened links.txt";
};

// The answer's Markdown, as elements of the panel's latest assistant turn.
const std::string kAnswerShown = R"([data-agent-turn="assistant"] [data-agent-markdown] li em, )"
                                 R"([data-agent-turn="assistant"] [data-agent-markdown] strong)";

TEST_F(AgentPanel, AQuestionIsAnsweredInMarkdownAndTheConversationComesBack) {
  ASSERT_NO_FATAL_FAILURE(open_panel());
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "agent-panel"));

  // Signed out, sending asks for the account first; then the run is followed to its answer.
  ask(kQuestion);
  ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
  // While it runs, the panel shows what the run has written so far.
  WORKBENCH_ASSERT_OK(page_->wait_for(std::string(R"([data-agent-run=")") + kFirstRun +
                                      R"("] [data-agent-run-text])"));
  EXPECT_EQ(text_of("[data-agent-run-text]").rfind("Reading page 1. ", 0), 0u);
  WORKBENCH_ASSERT_OK(page_->wait_for(kAnswerShown));
  WORKBENCH_ASSERT_OK(page_->wait_gone("[data-agent-run]"));
  auto counted = page_->evaluate(
      "const md = [...document.querySelectorAll('[data-agent-markdown]')].pop();"
      " return [md.querySelectorAll('ul > li').length, md.querySelector('strong').textContent,"
      " md.querySelector('a').getAttribute('data-agent-link'), md.textContent.includes('**')];");
  WORKBENCH_ASSERT_OK(counted);
  EXPECT_EQ(*counted, (base::JsonValue{3, "three pages", kGuide, false}));
  EXPECT_EQ(text_of(R"([data-agent-turn="user"])"), kQuestion);
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "agent-panel-answer"));

  // The chat went to the engine with the first model and no history.
  const auto chats = engine_calls("AgentService/StartChat");
  ASSERT_EQ(chats.size(), 1u);
  EXPECT_NE(chats[0].find(kQuestion), std::string::npos) << chats[0];
  EXPECT_NE(chats[0].find(R"("model":"deepseek-chat")"), std::string::npos) << chats[0];
  EXPECT_EQ(chats[0].find(R"("history")"), std::string::npos) << chats[0];

  // The link opens in the browser through the shell, never in the page.
  click(std::string(R"([data-agent-link=")") + kGuide + "\"]");
  std::string opened;
  for (int i = 0; i < 100 && opened.empty(); ++i) {
    opened = file_text(opened_links_);
    if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(opened, std::string(kGuide) + "\n");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-agent-pane]"));

  // Opened again, the panel shows the session's conversation; so does the list of them.
  click(R"([data-action="agent-close"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone("[data-agent-pane]"));
  click(R"([data-action="agent"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-agent-conversation-id="conversation-1"])"));
  WORKBENCH_ASSERT_OK(page_->wait_for(kAnswerShown));
  click(R"([data-action="agent-conversations"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-agent-conversation="conversation-1"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "agent-panel-conversations"));
  click(R"([data-agent-conversation="conversation-1"] .agent-list-open)");
  WORKBENCH_ASSERT_OK(page_->wait_for(kAnswerShown));
  ASSERT_EQ(engine_calls("AgentService/GetHistory").size(), 1u);
  EXPECT_NE(engine_calls("AgentService/GetHistory")[0].find("conversation-1"), std::string::npos);

  // The next question carries the first pair as its history, in the same conversation; the
  // engine's own agent answers it.
  ask("第二页呢？");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-agent-turns="4"][data-agent-busy="false"])"));
  auto second = engine_calls("AgentService/StartChat");
  for (int i = 0; i < 100 && second.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    second = engine_calls("AgentService/StartChat");
  }
  ASSERT_EQ(second.size(), 2u);
  EXPECT_NE(second[1].find(R"("conversationId":"conversation-1")"), std::string::npos) << second[1];
  EXPECT_NE(second[1].find(R"("history":[{"content":")" + std::string(kQuestion) +
                           R"(","role":"user"},{"content":"The document has)"),
            std::string::npos)
      << second[1];
  EXPECT_NE(text_of(R"([data-agent-messages])").find("The document has one page."),
            std::string::npos);
}

// An engine whose script says nothing of the agent: the conversations are the engine's own.
class AgentPanelOwnConversations : public AgentPanel {
 protected:
  WorkbenchOptions options() override {
    WorkbenchOptions out = AgentPanel::options();
    std::ofstream(script_) << R"({"methods": {}})";
    return out;
  }
};

TEST_F(AgentPanelOwnConversations, TheEngineKeepsTheConversationThePanelShowsAgain) {
  ASSERT_NO_FATAL_FAILURE(open_panel());
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-agent-turns="0"])"));
  EXPECT_EQ(text_of("[data-agent-error]"), "");
  ask(kQuestion);
  ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-agent-turns="2"][data-agent-busy="false"])"));

  click(R"([data-action="agent-close"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone("[data-agent-pane]"));
  click(R"([data-action="agent"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-agent-conversation-id="conversation-1"][data-agent-turns="2"])"));
  EXPECT_NE(text_of(R"([data-agent-messages])").find("The document has one page."),
            std::string::npos);
  click(R"([data-action="agent-conversations"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-agent-conversation="conversation-1"])"));
  EXPECT_NE(text_of(R"([data-agent-conversation="conversation-1"])").find(kQuestion),
            std::string::npos);
  EXPECT_EQ(text_of("[data-agent-error]"), "");
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "agent-panel-own-conversations"));
}

// A run that takes its time, stopped by the user. Its script plays on after the stop, so its pause
// is what the test waits through: long enough for the stop to be clicked on a loaded machine.
class AgentPanelStop : public AgentPanel {
 protected:
  AgentPanelStop() { pause_ms_ = 20000; }
};

TEST_F(AgentPanelStop, TheStopNamesTheRunThePanelFollows) {
  ASSERT_NO_FATAL_FAILURE(open_panel());
  ask(kQuestion);
  ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-agent-run-text]"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "agent-panel-running"));
  click(R"([data-action="agent-stop"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-action="agent-stop"][disabled])"));
  std::vector<std::string> cancels;
  for (int i = 0; i < 100 && cancels.empty(); ++i) {
    cancels = engine_calls("AgentService/CancelRun");
    if (cancels.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_NE(cancels[0].find(std::string(R"("itemId":")") + kFirstRun + "\""), std::string::npos)
      << cancels[0];
  // The run's own end still ends the question, once.
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-agent-turns="2"][data-agent-busy="false"])",
                                      std::chrono::seconds(60)));
  EXPECT_EQ(engine_calls("AgentService/CancelRun").size(), 1u);
}

// An agent that answers with an extract of the document's first page.
class AgentPanelExtract : public AgentPanel {
 protected:
  base::JsonValue first_result() override {
    const auto file = standin::generated_content(kExtractFileBytes);
    return {{"case2",
             {{"kind", "extract"},
              {"answer", "Page **1** taken out."},
              {"requestId", kFirstRun},
              {"outputId", "extract-1"},
              {"artifactRevisionId", "revision-1-1"},
              {"startPage", 1},
              {"endPage", 1},
              {"pageCount", 1},
              {"fileSize", kExtractFileBytes},
              {"sha256", file->sha256()},
              {"selectedPages", {{"items", {1}}}},
              {"excludedRanges", base::JsonValue::object()},
              {"pageSources",
               {{"items",
                 {{{"outputPage", 1},
                   {"sourcePage", 1},
                   {"documentId", "document-1"},
                   {"artifactRevisionId", "revision-1-1"}}}}}},
              {"verificationStatus", "pass"},
              {"candidateStatus", "ready"},
              {"exportStatus", "not_exported"},
              {"expiresInSeconds", 600},
              {"status", "completed"},
              {"schemaVersion", 4},
              {"candidateSchemaVersion", 2}}}};
  }
};

TEST_F(AgentPanelExtract, AnExtractIsLookedAtAndSavedAsARealPdfOfItsPage) {
  if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can answer the dialog";
  const DisplayKeyboard keyboard;
  ASSERT_NO_FATAL_FAILURE(open_panel());
  ask("把第一页提取出来");
  ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-agent-document="extract-1"] img[data-agent-preview-page="1"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "agent-panel-extract"));

  const fs::path saved = root_ / "out" / "extract.pdf";
  fs::create_directory(root_ / "out");
  auto before = visible_windows(program_);
  WORKBENCH_ASSERT_OK(before);
  click(R"([data-agent-document="extract-1"] [data-action="agent-document-save"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(answer_save_dialog(program_, *before, saved));
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-agent-document="extract-1"][data-agent-document-state="saved"])"));
  // The engine's extract of the first page: a PDF qpdf accepts, of the document's first page.
  EXPECT_TRUE(file_text(saved).starts_with("%PDF-"));
  EXPECT_TRUE(test::run_tool("/usr/bin/qpdf", {"--check", saved.string()}, root_ / "check.log"));
}

}  // namespace
}  // namespace agent_panel_e2e
}  // namespace wendle::ui::testing
