/*
 * Submits one report over HTTP, with a copy on disk covering the time until the server has it. The
 * order matters: the input is checked, the folder made and swept, the copy written, and only then
 * are the token read and the request sent. The same document text goes to disk and into the
 * request body. A failing step returns early with its error text, and the copy is removed in one
 * place, on reply code 0.
 */
#include "services/reports/report_submission.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/json_text_reader.hpp"
#include "platform/write_private_file.hpp"
#include "services/maker_api/api_url.hpp"
#include "services/maker_api/http_client.hpp"
#include "services/reports/problem_reports_folder.hpp"
#include "services/reports/report_document.hpp"
#include "services/reports/report_errors.hpp"
#include "services/reports/report_server_error.hpp"
#include "services/reports/uuid_text.hpp"

namespace wendle::services::reports {
namespace {

namespace fs = std::filesystem;
using maker_api::HttpOutcome;

constexpr std::string_view kReportsPath = "/api/pdf-reports";
// Counted in bytes, not characters: a text made of three-byte UTF-8 characters fits with up to
// 170666 of them.
constexpr std::size_t kMaxSubmittedDetailsBytes = 512000;
constexpr std::array<std::string_view, 4> kSubmittedStages = {"commit", "export", "preview",
                                                              "refresh"};

bool is_submittable(const types::ReportInput& input) {
  return is_uuid_text(input.id) && input.details.size() <= kMaxSubmittedDetailsBytes &&
         std::ranges::find(kSubmittedStages, input.stage) != kSubmittedStages.end();
}

// The reply's "code" member when it is an integer; none for anything else.
std::optional<std::int64_t> integer_code(const base::JsonValue& body) {
  if (!body.is_object()) return std::nullopt;
  const auto found = body.find("code");
  if (found == body.end() || !found->is_number_integer()) return std::nullopt;
  // An unsigned value also passes is_number_integer; one above INT64_MAX has no signed 64-bit
  // form, so it counts as no code instead of turning into a different number.
  if (found->is_number_unsigned() && found->get<std::uint64_t>() > INT64_MAX) return std::nullopt;
  return found->get<std::int64_t>();
}

base::Result<std::string> account_token(const ReportSubmission& submission) {
  // A missing callback, a failed read and an empty token all end in the same login error; the
  // read's own error is dropped.
  auto token = submission.read_token ? submission.read_token() : base::Result<std::string>();
  if (!token || token->empty()) return base::fail(kReportLoginRequired);
  return token;
}

base::Result<maker_api::HttpReply> send_report(const ReportSubmission& submission,
                                               std::string token, std::string document) {
  auto client = maker_api::make_http_client(submission.client_settings);
  if (!client) return base::fail(kReportNetworkFailed, client.error().code);
  auto url = maker_api::join_api_url(submission.api_base_url, kReportsPath);
  if (!url) return base::fail(kReportNetworkFailed, url.error().code);
  auto reply = (*client)->send({.method = "POST",
                                .url = std::move(*url),
                                .headers = {{"Authorization", std::move(token)}},
                                .body = std::move(document),
                                .content_type = "application/json",
                                .timeout = submission.request_timeout});
  // Only a complete reply gets past the switch, so the caller can parse the body without looking
  // at the outcome again.
  switch (reply.outcome) {
    case HttpOutcome::not_sent:
    case HttpOutcome::no_response:
      return base::fail(kReportNetworkFailed, std::move(reply.detail));
    case HttpOutcome::status_only:
      return base::fail(std::string(kReportServerFailedStatusPrefix) +
                        std::to_string(reply.status));
    case HttpOutcome::body_failed:
      return base::fail(kReportResponseInvalid, std::move(reply.detail));
    case HttpOutcome::complete:
      break;
  }
  return reply;
}

// What the server's 2xx JSON reply says; a confirmation (code 0) first removes the local copy.
base::Result<types::ReportResult> read_confirmation(base::JsonValue body,
                                                    const fs::path& local_copy) {
  const auto code = integer_code(body);
  // A missing or non-integer code equals neither 0 nor 401, so such a reply ends in
  // report_server_error, which writes api_code=-1 for it.
  if (code == 0) {
    // The copy goes before `data` is decoded: code 0 already confirms the report, so an unreadable
    // result does not keep the copy. A failed deletion does not change the outcome.
    std::error_code ignored;
    fs::remove(local_copy, ignored);
    auto data = body.contains("data") ? std::move(body["data"]) : base::JsonValue();
    auto result = types::decode_report_result(std::move(data));
    if (!result) return base::fail(kReportResponseInvalid, "data is not a report result");
    return std::move(*result);
  }
  if (code == 401) return base::fail(kReportLoginRequired);
  return base::fail(report_server_error(body));
}

}  // namespace

// send_report puts its own timeout on the request, 15 s by default, so the 600 s here are not what
// limits a submission.
maker_api::HttpClientSettings report_http_client_settings() {
  return {.connect_timeout = std::nullopt,
          .request_timeout = std::chrono::seconds(600),
          .max_redirects = 0};
}

base::Result<types::ReportResult> submit_report(const ReportSubmission& submission,
                                                const types::ReportInput& input) {
  // Checked before the disk is touched, since the id becomes the file name of the copy.
  if (!is_submittable(input)) return base::fail(kReportInvalid);
  auto folder = make_problem_reports_folder(submission.app_data_dir);
  if (!folder) return base::fail(folder.error());
  remove_old_problem_reports(*folder);

  std::string document = report_document(input, submission.app_version);
  const fs::path local_copy = *folder / (input.id + ".json");
  auto kept = platform::write_private_file(local_copy, document);
  if (!kept) return base::fail(kReportStorageFailed, kept.error().code);

  // A signed-out user gets the login error only now, when the report is already on disk.
  auto token = account_token(submission);
  if (!token) return base::fail(token.error());
  auto reply = send_report(submission, std::move(*token), std::move(document));
  if (!reply) return base::fail(reply.error());
  auto body = base::parse_json_value(reply->body);
  if (!body) return base::fail(kReportResponseInvalid, "reply is not JSON");
  return read_confirmation(std::move(*body), local_copy);
}

}  // namespace wendle::services::reports
