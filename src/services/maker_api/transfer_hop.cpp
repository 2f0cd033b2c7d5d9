#include "services/maker_api/transfer_hop.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <system_error>

#include "base/ascii_case.hpp"
#include "services/maker_api/loopback_host.hpp"
#include "services/maker_api/redirect_rules.hpp"

namespace wendle::services::maker_api {
namespace {

struct EasyFree {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListFree>;

enum class Stop { none, redirect, unwanted_body, over_cap };

// What the callbacks learn while the transfer runs.
struct HopProgress {
  const HopLimits* limits;
  std::size_t max_body_bytes;
  int status = 0;
  bool head_done = false;
  std::string location;
  // The length the head announced, when it announced one.
  std::optional<std::uint64_t> content_length;
  std::string body;
  Stop stop = Stop::none;
};

std::optional<std::uint64_t> number_of(std::string_view text) {
  std::uint64_t value = 0;
  const auto end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || last != end) return std::nullopt;
  return value;
}

int status_of_line(std::string_view line) {
  auto space = line.find(' ');
  if (space == std::string_view::npos) return 0;
  int status = 0;
  std::from_chars(line.data() + space + 1, line.data() + line.size(), status);
  return status;
}

bool names_header(std::string_view line, std::string_view lower_name) {
  if (line.size() <= lower_name.size() || line[lower_name.size()] != ':') return false;
  return base::equals_ignoring_ascii_case(line.substr(0, lower_name.size()), lower_name);
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlank = " \t\r\n";
  auto first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// Returning anything but the line's size ends the transfer at once.
size_t on_header_line(char* data, size_t size, size_t count, void* user) {
  auto& progress = *static_cast<HopProgress*>(user);
  const size_t length = size * count;
  std::string_view line(data, length);
  if (line.starts_with("HTTP/")) {
    progress.status = status_of_line(line);
    progress.location.clear();
    progress.content_length.reset();
    return length;
  }
  if (trimmed(line).empty()) {
    if (progress.status >= 100 && progress.status < 200) return length;  // an interim head
    progress.head_done = true;
    if (progress.limits->stop_at_redirects && is_redirect_status(progress.status) &&
        !progress.location.empty()) {
      progress.stop = Stop::redirect;
      return 0;
    }
    if (!progress.limits->reads_body(progress.status)) {
      progress.stop = Stop::unwanted_body;
      return 0;
    }
    // A body announced longer than the cap is refused before any of it is read.
    if (progress.content_length && *progress.content_length > progress.max_body_bytes) {
      progress.stop = Stop::over_cap;
      return 0;
    }
    return length;
  }
  if (names_header(line, "location")) progress.location = trimmed(line.substr(9));
  if (names_header(line, "content-length"))
    progress.content_length = number_of(trimmed(line.substr(15)));
  return length;
}

// Asked by libcurl about once a second and whenever data moves; anything but 0 aborts the
// transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& stop = *static_cast<const std::stop_token*>(user);
  return stop.stop_requested() ? 1 : 0;
}

size_t on_body_bytes(char* data, size_t size, size_t count, void* user) {
  auto& progress = *static_cast<HopProgress*>(user);
  const size_t length = size * count;
  if (length > progress.max_body_bytes - progress.body.size()) {
    progress.stop = Stop::over_cap;
    return 0;
  }
  progress.body.append(data, length);
  return length;
}

// The caller's headers in order; libcurl's own "Accept" and "Expect" are left out, so the
// request carries no header the program did not choose.
// None when memory runs out.
HeaderList header_list(const HopMessage& message) {
  HeaderList list;
  bool complete = true;
  auto add = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) {
      complete = false;
      return;
    }
    (void)list.release();  // the same list, one entry longer (or the first entry)
    list.reset(grown);
  };
  for (const auto& header : message.headers) {
    add(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
  }
  if (message.body) add("Content-Type: " + message.content_type);
  // The empty body of a bare POST goes without libcurl's form content type.
  if (!message.body && message.method == "POST") add("Content-Type:");
  add("Accept:");
  add("Expect:");
  return complete ? std::move(list) : nullptr;
}

long milliseconds_at_least_one(std::chrono::milliseconds value) {
  return static_cast<long>(std::max<std::chrono::milliseconds::rep>(value.count(), 1));
}

void set_transport_options(CURL* easy, const ParsedUrl& url, const HopLimits& limits,
                           const HttpClientSettings& settings) {
  curl_easy_setopt(easy, CURLOPT_URL, url.text.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (settings.ca_file) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, settings.ca_file->c_str());
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  }
  // The environment's proxies serve everything but this machine; an empty proxy turns them off.
  if (is_loopback_host(url.host)) curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds_at_least_one(limits.timeout));
  if (settings.connect_timeout) {
    curl_easy_setopt(
        easy, CURLOPT_CONNECTTIMEOUT_MS,
        milliseconds_at_least_one(std::min(*settings.connect_timeout, limits.timeout)));
  }
}

void set_message(CURL* easy, const HopMessage& message, curl_slist* headers) {
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  if (message.body) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(message.body->size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, message.body->data());
  } else if (message.method == "POST") {
    // A POST without a body still says so ("Content-Length: 0"): servers that are not told wait
    // for a body until they give up.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
  }
  const char* plain_method = message.body || message.method == "POST" ? "POST" : "GET";
  if (message.method != plain_method) {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, message.method.c_str());
  }
}

HopResult result_of(CURLcode code, HopProgress& progress, const char* error_text) {
  HopResult result;
  HttpReply& reply = result.reply;
  reply.status = progress.status;
  switch (progress.stop) {
    case Stop::redirect:
      result.redirect_location = std::move(progress.location);
      return result;
    case Stop::unwanted_body:
      reply.outcome = HttpOutcome::status_only;
      return result;
    case Stop::over_cap:
      reply.outcome = HttpOutcome::body_failed;
      reply.body_too_large = true;
      reply.detail =
          "the body is longer than " + std::to_string(progress.max_body_bytes) + " bytes";
      return result;
    case Stop::none:
      break;
  }
  if (code == CURLE_OK && progress.head_done) {
    reply.outcome = HttpOutcome::complete;
    reply.body = std::move(progress.body);
    return result;
  }
  reply.outcome = progress.head_done ? HttpOutcome::body_failed : HttpOutcome::no_response;
  reply.timed_out = code == CURLE_OPERATION_TIMEDOUT;
  reply.detail = *error_text != '\0' ? error_text : curl_easy_strerror(code);
  return result;
}

}  // namespace

HopResult run_transfer_hop(const ParsedUrl& url, const HopMessage& message, const HopLimits& limits,
                           const HttpClientSettings& settings) {
  std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
  HeaderList headers = header_list(message);
  if (!easy || !headers) {
    HopResult failed;
    failed.reply.outcome = HttpOutcome::not_sent;
    failed.reply.detail = "the HTTP library could not start a transfer";
    return failed;
  }
  HopProgress progress{.limits = &limits, .max_body_bytes = settings.max_body_bytes};
  char error_text[CURL_ERROR_SIZE] = {};
  set_transport_options(easy.get(), url, limits, settings);
  set_message(easy.get(), message, headers.get());
  curl_easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, on_header_line);
  curl_easy_setopt(easy.get(), CURLOPT_HEADERDATA, &progress);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, on_body_bytes);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &progress);
  curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, error_text);
  // A stop request ends the transfer through the progress callback, which libcurl calls at least
  // once a second while it waits; without a stop source the calls are spared.
  if (limits.stop.stop_possible()) {
    curl_easy_setopt(easy.get(), CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(easy.get(), CURLOPT_XFERINFODATA, &limits.stop);
    curl_easy_setopt(easy.get(), CURLOPT_NOPROGRESS, 0L);
  }
  const CURLcode code = curl_easy_perform(easy.get());
  return result_of(code, progress, error_text);
}

}  // namespace wendle::services::maker_api
