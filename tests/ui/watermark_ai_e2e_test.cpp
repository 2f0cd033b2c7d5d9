// The AI help of the watermark-removal workspace in the program built with the build switches on,
// in its window at the smallest size (960 x 680) under the test display, against the stand-in
// engine and maker: a fee budget authorised for a model offer, the material of an analysis
// prepared, one metered model call made with its ticket and its advice shown on the candidates
// (the mark it judged a watermark then removed), the call handed to the agent and taken back, and
// credit bought with a payment QR code whose order is checked until it is paid, and an unpaid
// order taken up again. Every new screen is kept as a picture and checked for controls that stick
// out or overlap.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/build_paths.hpp"
#include "watermarked_pdf.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

class WatermarkAiHelp : public WindowedWorkbenchTest {
 protected:
  // The maker's requests whose method is `method` and whose path ends with `path`.
  std::vector<nlohmann::json> maker_requests(const std::string& method, const std::string& path) {
    std::vector<nlohmann::json> found;
    for (const auto& request : maker_->requests()) {
      const std::string logged = request.value("path", "");
      if (request.value("method", "") == method && logged.size() >= path.size() &&
          logged.compare(logged.size() - path.size(), path.size(), path) == 0)
        found.push_back(request);
    }
    return found;
  }

  // The maker's requests as above once there are at least `count` of them, or after 30 s: a
  // click's request may still be on its way when the page shows nothing new.
  std::vector<nlohmann::json> await_maker_requests(const std::string& method,
                                                   const std::string& path, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto found = maker_requests(method, path);
    while (found.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      found = maker_requests(method, path);
    }
    return found;
  }

  // Clicks the check of the payment of `order_id` and waits until the maker has its `nth` check.
  // The button stays disabled from then until the answer is shown.
  void check_payment(const std::string& order_id, std::size_t nth) {
    click(R"([data-action="recharge-check"]:not([disabled]))");
    ASSERT_EQ(
        await_maker_requests("POST", "/api/model-paid/recharge/orders/" + order_id + "/check", nth)
            .size(),
        nth);
  }

  // The watermark pane's removal workspace on a document whose two pages carry a mark, analysed.
  void analyse_a_marked_document() {
    const fs::path file = root_ / "drafts.pdf";
    std::ofstream(file, std::ios::binary)
        << watermarked_pdf({"First draft", "Second draft"}, "DRAFT");
    ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::all_screens_program(), {file.string()}));
    WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
    click(R"([data-action="watermarks"])");
    click(R"([data-watermark-tool="remove"])");
    click(R"([data-action="removal-analyse"]:not([disabled]))");
    WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-removal-total="2"])"));
  }

  // Asks for the AI help, which wants the account first: the offers and the wallet show.
  void sign_in_for_the_ai_help() {
    click(R"([data-action="ai-start"]:not([disabled]))");
    ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
    WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-ai-assist="on"] [data-ai-field="offer"])"));
  }
};

TEST_F(WatermarkAiHelp, AMeteredModelCallUnderAnAuthorisedBudgetAdvisesOnTheCandidates) {
  ASSERT_NO_FATAL_FAILURE(analyse_a_marked_document());
  ASSERT_NO_FATAL_FAILURE(sign_in_for_the_ai_help());
  // Every account of the stand-in starts with 20 yuan.
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-ai-available="20000000"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "ai-fees"));

  // A limit of one yuan (the offer suggests what one call may reserve), confirmed and authorised.
  auto limit = page_->wait_for(R"([data-ai-field="limit"])");
  WORKBENCH_ASSERT_OK(limit);
  WORKBENCH_ASSERT_OK(page_->replace_text(*limit, "1"));
  click(R"([data-ai-field="fee-confirmed"]:not([disabled]))");
  click(R"([data-action="ai-authorize"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-ai-budget]"));
  const auto budgets = maker_requests("POST", "/api/model-paid/budgets");
  ASSERT_EQ(budgets.size(), 1u);
  const auto authorised = nlohmann::json::parse(budgets[0].value("body", ""));
  const std::string budget_id = authorised.value("budgetId", "");
  EXPECT_EQ(budget_id.rfind("wm-", 0), 0u) << budget_id;
  EXPECT_EQ(authorised.value("limitAmount", 0), 1'000'000);
  EXPECT_EQ(authorised.value("confirmed", false), true);

  click(R"([data-action="ai-prepare"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-ai-plan]"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "ai-plan"));

  // The model judges the first page's mark a watermark and the second's not.
  auto ids = page_->evaluate(
      "return [...document.querySelectorAll('[data-candidate]')].map((e) => e.dataset.candidate);");
  WORKBENCH_ASSERT_OK(ids);
  ASSERT_EQ(ids->size(), 2u);
  const std::string first = (*ids)[0].get<std::string>();
  const std::string second = (*ids)[1].get<std::string>();
  const nlohmann::json advice = {
      {"reviews",
       {{{"candidate_id", first}, {"judgment", "watermark"}, {"reason", "repeated mark"}},
        {{"candidate_id", second}, {"judgment", "not_watermark"}, {"reason", "part of the text"}}}},
      {"discoveries", nlohmann::json::array()}};
  const nlohmann::json answer = {
      {"choices",
       {{{"index", 0},
         {"finish_reason", "stop"},
         {"message", {{"role", "assistant"}, {"content", advice.dump()}}}}}},
      {"usage", {{"prompt_tokens", 900}, {"completion_tokens", 60}, {"total_tokens", 960}}}};
  // The first call finds the wallet short: the user reads why; the second is answered.
  const nlohmann::json short_of_credit = {
      {"status", 402}, {"json", {{"code", 402}, {"message", "model_balance_insufficient"}}}};
  ASSERT_TRUE(maker_->script(
      {{"/api/model-paid/chat/completions", {short_of_credit, {{"json", answer}}}}}));
  click(R"([data-ai-field="send-confirmed"]:not([disabled]))");
  click(R"([data-action="ai-send"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-ai-assist="on"] .wm-note.error)"));
  EXPECT_EQ(text_of(R"([data-ai-assist="on"] .wm-note.error)"), "余额不足，请充值");
  EXPECT_FALSE(page_->find("[data-ai-result]"));

  // One call: its ticket bought for the budget, the model asked with it, the advice shown.
  click(R"([data-action="ai-send"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-ai-result]:not([data-ai-result=\"none\"])"));
  const auto tickets = maker_requests("POST", "/api/model-paid/call-ticket");
  ASSERT_EQ(tickets.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(tickets[1].value("body", "")).value("budgetId", ""), budget_id);
  const auto calls = maker_requests("POST", "/api/model-paid/chat/completions");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(test::MakerStandin::header_of(calls[1], "X-Model-Call-Ticket"));
  // The list shows each judgment; choosing by the advice chooses the watermark alone.
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-candidate=")" + first + R"("] [data-ai-judgment="watermark"])"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-candidate=")" + second +
                                      R"("] [data-ai-judgment="not_watermark"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "ai-advice"));
  click(R"([data-action="ai-choose"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-candidate=")" + first + R"("].chosen)"));
  EXPECT_FALSE(page_->find(R"([data-candidate=")" + second + R"("].chosen)"));

  // The call handed to the agent's next chat, then taken back before any chat used it.
  click(R"([data-action="ai-grant"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-ai-grant-state="pending"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "ai-grant"));
  click(R"([data-action="ai-grant-revoke"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-ai-grant-state="revoked"])"));
  // No further call was bought: the grant was never used.
  EXPECT_EQ(maker_requests("POST", "/api/model-paid/call-ticket").size(), 2u);

  // The marks chosen by the advice are removed as any chosen marks are: previewed, then applied.
  click(R"([data-action="removal-prepare"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-removal-preview]"));
  click(R"([data-action="removal-apply"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-status^="已去除 1 处水印"])"));
}

TEST_F(WatermarkAiHelp, CreditIsBoughtWithAPaymentCodeWhoseOrderIsCheckedUntilPaid) {
  ASSERT_NO_FATAL_FAILURE(analyse_a_marked_document());
  ASSERT_NO_FATAL_FAILURE(sign_in_for_the_ai_help());
  click(R"([data-action="ai-recharge"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-dialog="recharge"] [aria-pressed="true"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "recharge-dialog"));

  click(R"([data-recharge-amount="20000000"]:not([disabled]))");
  click(R"([data-recharge-field="confirmed"])");
  click(R"([data-action="recharge-prepare"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-recharge-state="prepared"] img[data-recharge-qr])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "recharge-code"));
  const auto orders = maker_requests("POST", "/api/model-paid/recharge/orders");
  ASSERT_EQ(orders.size(), 1u);
  const auto order = nlohmann::json::parse(orders[0].value("body", ""));
  const std::string order_id = order.value("orderId", "");
  EXPECT_EQ(order.value("amount", 0), 20'000'000);
  ASSERT_EQ(order_id.size(), 32u) << order_id;

  // Not paid yet: the check says so and keeps the code. Paid: the credit reaches the wallet.
  ASSERT_NO_FATAL_FAILURE(check_payment(order_id, 1));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-action="recharge-check"]:not([disabled]))"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-recharge-state="prepared"] img[data-recharge-qr])"));
  ASSERT_TRUE(maker_->set_order_state(order_id, "paid"));
  ASSERT_NO_FATAL_FAILURE(check_payment(order_id, 2));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-recharge-state="paid"])"));
  EXPECT_FALSE(page_->find("img[data-recharge-qr]"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "recharge-paid"));
  // Each check named the order the code was made for.
  const auto checks =
      maker_requests("POST", "/api/model-paid/recharge/orders/" + order_id + "/check");
  EXPECT_EQ(checks.size(), 2u);

  click(R"([data-action="recharge-close"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-dialog="recharge"])"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-ai-available="40000000"])"));

  // An order left unpaid is offered again when the dialog opens next, with its code.
  click(R"([data-action="ai-recharge"]:not([disabled]))");
  click(R"([data-recharge-amount="5000000"]:not([disabled]))");
  click(R"([data-recharge-field="confirmed"])");
  click(R"([data-action="recharge-prepare"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for("img[data-recharge-qr]"));
  click(R"([data-action="recharge-close"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-dialog="recharge"])"));
  click(R"([data-action="ai-recharge"]:not([disabled]))");
  click(R"([data-action="recharge-restore"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-recharge-state="prepared"] img[data-recharge-qr])"));
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-recharge-amount="5000000"][aria-pressed="true"][disabled])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "recharge-restored"));
  const auto unpaid = maker_requests("POST", "/api/model-paid/recharge/orders");
  ASSERT_EQ(unpaid.size(), 2u);
  const std::string unpaid_id =
      nlohmann::json::parse(unpaid[1].value("body", "")).value("orderId", "");
  ASSERT_NO_FATAL_FAILURE(check_payment(unpaid_id, 1));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-action="recharge-check"]:not([disabled]))"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-recharge-state="prepared"])"));
}

}  // namespace
}  // namespace wendle::ui::testing
