/*
 * Runs an update check from the configured address to the stored link. check_for_update prepares
 * the URL, the client and the version number before it sends anything; decode_reply then sorts out
 * the transport's outcome, and parse_update_response judges the content. run_update_check adds the
 * last step, handing the link to the slot that open_download_link reads later. Each step returns
 * its error at once, so the slot is reached only after a successful check.
 */
#include "services/update/update_check.hpp"

#include "base/json_writer.hpp"
#include "services/maker_api/api_url.hpp"
#include "services/maker_api/http_client.hpp"
#include "services/update/parse_update_response.hpp"
#include "services/update/update_errors.hpp"
#include "services/update/version_number.hpp"

namespace wendle::services::update {
namespace {

using maker_api::HttpOutcome;

constexpr std::string_view kCheckPath = "/api/sdk-version/check";

std::string check_body(std::uint64_t version_num) {
  base::JsonWriter writer;
  writer.begin_object();
  writer.key("bundle");
  writer.string_value(kProductBundle);
  writer.key("version_num");
  writer.unsigned_value(version_num);
  writer.end_object();
  return std::move(writer).take();
}

// Statuses outside 400..599 are not refusals: 204 or 302 is treated like 200 and stands or falls
// by its body.
bool is_refusal_status(int status) { return status >= 400 && status <= 599; }

// The body of any status that is not a refusal goes on to decoding.
bool reads_body_unless_refused(int status) { return !is_refusal_status(status); }

// Separates two kinds of failure: without a usable answer the check failed, while a body that
// broke off or does not decode makes the response invalid. Only a complete reply leaves the switch
// and reaches the parser.
base::Result<types::CheckResponse> decode_reply(const maker_api::HttpReply& reply) {
  switch (reply.outcome) {
    case HttpOutcome::not_sent:
    case HttpOutcome::no_response:
      return base::fail(kUpdateCheckFailed, reply.detail);
    case HttpOutcome::status_only:
      return base::fail(kUpdateCheckFailed, "status " + std::to_string(reply.status));
    case HttpOutcome::body_failed:
      return base::fail(kUpdateInvalidResponse, reply.detail);
    case HttpOutcome::complete:
      break;
  }
  auto decoded = types::parse_check_response(reply.body);
  if (!decoded) return base::fail(kUpdateInvalidResponse, "reply is not a check response");
  return std::move(*decoded);
}

}  // namespace

base::Result<types::UpdateCheckResult> check_for_update(const UpdateCheckRequest& request) {
  const auto url = maker_api::resolve_api_path(request.api_base_url, kCheckPath);
  if (!url) return base::fail(kUpdateInvalidEndpoint);
  const auto client = maker_api::make_http_client(request.client_settings);
  if (!client) return base::fail(kUpdateCheckFailed, client.error().code);
  const auto version_num = version_number(request.current_version);
  // Parsed before sending because the request body needs the number; a malformed version therefore
  // costs no request. parse_update_response parses the text again for its comparison.
  if (!version_num) return base::fail(version_num.error());
  const auto reply = (*client)->send({.method = "POST",
                                      .url = *url,
                                      .body = check_body(*version_num),
                                      .content_type = "application/json",
                                      .reads_body = reads_body_unless_refused});
  auto decoded = decode_reply(reply);
  if (!decoded) return base::fail(decoded.error());
  return parse_update_response(std::move(*decoded), request.current_version);
}

base::Result<types::UpdateCheckResult> run_update_check(DownloadLinkSlot& slot,
                                                        const UpdateCheckRequest& request) {
  auto result = check_for_update(request);
  if (!result) return result;
  // Stays empty when no upgrade is offered, which clears a link kept from an earlier check.
  std::optional<std::string> link;
  // Copied rather than moved, because the result returned to the caller keeps its link.
  if (result->upgrade) link = result->upgrade->download_url;
  auto remembered = remember_download_link(slot, std::move(link));
  // A link that could not be stored could not be opened later either, so the whole check is
  // reported as failed although the reply was good.
  if (!remembered) return base::fail(remembered.error());
  return result;
}

}  // namespace wendle::services::update
