/*
 * Drives WebKitWebDriver over HTTP on loopback and owns the processes behind it. A session's
 * command goes through WebDriver::send and http, and reply_value turns the answer into a value or
 * an error. A driver does not open a program itself: it launches the program, attaches a second
 * driver to the program's inspector address, and keeps both in launched_ under the session id, by
 * which send forwards later commands. Sessions hold a pointer to their driver, so the driver must
 * outlive them. Processes are started as group leaders, so that ending a group also reaches what
 * they started.
 */
#include "webdriver_client.hpp"

#include <curl/curl.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "loopback_ports.hpp"
#include "platform/environment_variable.hpp"
#include "platform/spawn_process.hpp"

namespace wendle::ui::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The status stays 0 until a transfer has succeeded; http returns an error instead of a reply when
// it did not.
struct HttpReply {
  long status = 0;
  std::string body;
};

struct CurlRelease {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderRelease {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// libcurl hands over a body in as many pieces as it likes, so each is appended. Returning anything
// but the full byte count would make libcurl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// One HTTP exchange with the driver; no proxy ever (it is on loopback).
base::Result<HttpReply> http(std::string_view method, const std::string& url,
                             const std::string* body, std::chrono::seconds timeout) {
  std::unique_ptr<CURL, CurlRelease> handle(curl_easy_init());
  if (!handle) return base::fail("curl_easy_init failed");
  std::unique_ptr<curl_slist, HeaderRelease> headers(
      curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8"));
  HttpReply reply;
  // libcurl wants a terminated C string, which a string_view does not promise.
  const std::string verb(method);
  curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle.get(), CURLOPT_CUSTOMREQUEST, verb.c_str());
  curl_easy_setopt(handle.get(), CURLOPT_NOPROXY, "*");
  // A timeout of 0 means no limit to libcurl, not an immediate failure.
  curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT, static_cast<long>(timeout.count()));
  // libcurl keeps the pointer to the list and does not copy it, so the list has to live until the
  // transfer is done.
  curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &reply.body);
  // The body is not copied either: the caller's string must stay unchanged until the call returns.
  // The explicit size keeps libcurl from measuring the text itself.
  if (body) {
    curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, body->c_str());
    curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
  }
  // This covers transport failures alone. A 404 or 500 still counts as CURLE_OK here and is sorted
  // out by reply_value from the status.
  if (const CURLcode code = curl_easy_perform(handle.get()); code != CURLE_OK) {
    return base::fail("http_failed",
                      std::string(method) + " " + url + ": " + curl_easy_strerror(code));
  }
  curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &reply.status);
  return reply;
}

// The WebDriver reply's value, or its error ("error" code, "message" as detail).
base::Result<base::JsonValue> reply_value(const HttpReply& reply) {
  // With exceptions turned off, malformed text gives a discarded value, so a body that is not JSON
  // ends as bad_reply with the raw text in its detail.
  auto json = base::JsonValue::parse(reply.body, nullptr, false);
  if (json.is_discarded() || !json.is_object() || !json.contains("value")) {
    return base::fail("bad_reply", "HTTP " + std::to_string(reply.status) + ": " + reply.body);
  }
  base::JsonValue value = std::move(json["value"]);
  if (reply.status >= 200 && reply.status < 300) return value;
  // A missing "error" falls back to null, which is no string, so such a reply drops through to
  // bad_reply. The driver's own code becomes the error code, which lets callers compare it, as
  // WebDriverSession::attach does.
  if (value.is_object() && value.value("error", base::JsonValue()).is_string()) {
    return base::fail(value["error"].get<std::string>(), value.value("message", std::string()));
  }
  return base::fail("bad_reply", "HTTP " + std::to_string(reply.status) + ": " + reply.body);
}

// The session id in a command's path ("/session/<id>/..."); empty for other paths.
std::string session_of(std::string_view path) {
  // "/session/abc/execute/async" and "/session/abc" both give "abc": without a further slash find
  // returns npos and the whole rest is taken. "/session" lacks the trailing slash and gives an
  // empty id, so creating a session is not taken for a command to one.
  constexpr std::string_view kPrefix = "/session/";
  if (!path.starts_with(kPrefix)) return {};
  const std::string_view rest = path.substr(kPrefix.size());
  return std::string(rest.substr(0, rest.find('/')));
}

}  // namespace

std::optional<std::filesystem::path> find_webkit_webdriver() {
  const std::string path = platform::environment_variable("PATH").value_or("/usr/bin:/bin");
  // For "/usr/bin:/bin" (13 characters) the entries are [0, 8) and [9, 13); start then becomes 14
  // and the loop ends. The <= lets an empty entry after a trailing colon be visited too.
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find(':', start), path.size());
    const std::filesystem::path candidate =
        std::filesystem::path(path.substr(start, end - start)) / "WebKitWebDriver";
    // An empty or relative entry gives a relative candidate and is skipped, so the result does not
    // depend on the working directory.
    if (candidate.is_absolute() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

base::Result<std::unique_ptr<WebDriver>> WebDriver::start(const Environment& environment,
                                                          std::chrono::seconds ready_within) {
  return launch(environment, nullptr, nullptr, ready_within);
}

base::Result<std::unique_ptr<WebDriver>> WebDriver::start(const Environment& environment,
                                                          const std::filesystem::path& output,
                                                          std::chrono::seconds ready_within) {
  return launch(environment, &output, nullptr, ready_within);
}

// The address is used just for the new driver's command line. The program stays the caller's and
// has to be ended by the caller.
base::Result<std::unique_ptr<WebDriver>> WebDriver::attach(const DrivenProgram& program,
                                                           std::chrono::seconds ready_within) {
  return launch({}, nullptr, &program.address(), ready_within);
}

// A null output leaves the driver on this process's own streams; a null target starts it without a
// program to attach to. It returns a driver only once /status reports ready; on a timeout the
// local handle is destroyed, which ends the driver's process group.
base::Result<std::unique_ptr<WebDriver>> WebDriver::launch(const Environment& environment,
                                                           const std::filesystem::path* output,
                                                           const std::string* target,
                                                           std::chrono::seconds ready_within) {
  auto program = find_webkit_webdriver();
  if (!program) return base::fail("webdriver_missing", "WebKitWebDriver is not on PATH");
  auto port = unused_loopback_port();
  if (!port) return base::fail(std::move(port.error()));

  // setsid(1) makes the driver the leader of a new process group (it runs it in place, as the
  // spawned process leads no group yet), so that the programs it starts can be ended with it.
  platform::SpawnRequest request;
  request.program = "/usr/bin/setsid";
  request.arguments = {program->string(), "--port=" + std::to_string(*port)};
  if (target) request.arguments.push_back("--target=" + *target);
  request.extra_environment = environment;
  request.stdin_mode = platform::StdioMode::null;
  const auto output_mode = output ? platform::StdioMode::file : platform::StdioMode::inherit;
  request.stdout_mode = output_mode;
  request.stderr_mode = output_mode;
  if (output) request.output_file = *output;
  auto spawned = platform::spawn_process(request);
  if (!spawned) return base::fail("webdriver_not_started", spawned.error().code);
  std::unique_ptr<WebDriver> driver(new WebDriver(std::move(spawned->child), *port));
  // Kept for start_program_session, which gives launched programs the same environment and output
  // file as the driver.
  driver->environment_ = environment;
  if (output) driver->output_ = *output;

  const auto deadline = Clock::now() + ready_within;
  // A refused connection while the driver is still starting counts as not ready yet. The deadline
  // is looked at after the request, so even a zero wait asks once.
  for (;;) {
    auto status = driver->send("GET", "/status");
    if (status && status->value("ready", false)) return driver;
    if (Clock::now() >= deadline)
      return base::fail("webdriver_not_ready", status ? status->dump() : status.error().detail);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

WebDriver::~WebDriver() {
  // The programs go first, while their attached drivers still exist; clearing the map then runs
  // this destructor for each of those drivers.
  for (auto& [id, launched] : launched_) launched.program->kill_now();
  launched_.clear();
  if (!driver_.valid()) return;
  // The driver leads its group, so its pid is also the group's id, and a negative pid signals the
  // whole group. It is read before the wait because the last signal needs it after the driver may
  // have been reaped.
  const pid_t group = driver_.pid();
  ::kill(-group, SIGTERM);
  (void)driver_.wait_until(Clock::now() + std::chrono::seconds(5));
  ::kill(-group, SIGKILL);  // whatever is left; the driver itself is reaped by its handle
}

base::Result<base::JsonValue> WebDriver::send(std::string_view method, std::string_view path,
                                              const base::JsonValue& body,
                                              std::chrono::seconds timeout) {
  // Commands of a launched session go to its attached driver, whose own send then takes the HTTP
  // way below. Just a DELETE of exactly "/session/<id>" ends the program here; a DELETE of a
  // longer path under the session is forwarded like the rest.
  if (auto launched = launched_.find(session_of(path)); launched != launched_.end()) {
    if (method != "DELETE" || path != "/session/" + launched->first)
      return launched->second.driver->send(method, path, body, timeout);
    // The attached driver would close the window and wait for a program that runs on; a driver
    // that started the program kills it, and so does this one.
    launched->second.program->kill_now();
    // Destroys the program's handle and ends the attached driver. The null value returned next
    // stands for success.
    launched_.erase(launched);
    return base::JsonValue();
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  const std::string text = body.dump();
  // A body is sent with POST alone; with other methods the argument is ignored.
  auto reply = http(method, url, method == "POST" ? &text : nullptr, timeout);
  if (!reply) return base::fail(std::move(reply.error()));
  return reply_value(*reply);
}

// Launches the program, attaches a driver, then opens the session, in that order, as each step
// needs the one before. A failure returns early, and the local owners end whatever was already
// started.
base::Result<std::string> WebDriver::start_program_session(
    const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  // A copy, so that the additions for this program do not pile up in the driver's own environment.
  Environment environment = environment_;
  // As the driver sets it for a browser of its own.
  environment.emplace_back("GTK_OVERLAY_SCROLLING", "1");
  auto started =
      DrivenProgram::launch(program, arguments, environment, output_ ? &*output_ : nullptr);
  if (!started) return base::fail(std::move(started.error()));
  auto attached = WebDriver::attach(**started);
  if (!attached) return base::fail(std::move(attached.error()));
  auto session = WebDriverSession::attach(**attached);
  if (!session) return base::fail(std::move(session.error()));
  session->release();  // deleted through this driver, which then ends the program
  std::string id = session->id();
  // Moving the two owners leaves the objects where they are; from here this driver decides when
  // they end.
  launched_.emplace(id, Launched{std::move(*started), std::move(*attached)});
  return id;
}

base::Result<WebDriverSession> WebDriverSession::create(WebDriver& driver,
                                                        const std::filesystem::path& program,
                                                        std::vector<std::string> arguments) {
  auto id = driver.start_program_session(program, arguments);
  if (!id) return base::fail(std::move(id.error()));
  return WebDriverSession(driver, std::move(*id));
}

// Asked again while the program is not listening yet (it may still be starting).
base::Result<WebDriverSession> WebDriverSession::attach(WebDriver& driver,
                                                        std::chrono::seconds within) {
  // Just "session not created" is tried again, every 200 ms until the deadline; another error is
  // returned at once. The first request is made even when no time is allowed.
  const auto deadline = Clock::now() + within;
  auto created = driver.send("POST", "/session", {{"capabilities", base::JsonValue::object()}});
  while (!created && created.error().code == "session not created" && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    created = driver.send("POST", "/session", {{"capabilities", base::JsonValue::object()}});
  }
  if (!created) return base::fail(std::move(created.error()));
  if (!created->is_object() || !created->value("sessionId", base::JsonValue()).is_string()) {
    return base::fail("bad_reply", created->dump());
  }
  return WebDriverSession(driver, (*created)["sessionId"].get<std::string>());
}

// A session that was ended holds no driver, so nothing is sent twice. A failure to end cannot be
// reported from here and is dropped.
WebDriverSession::~WebDriverSession() {
  if (driver_) (void)end();
}

// By the WebDriver standard the script gets a callback as an extra last argument, and the reply
// comes when the script calls it.
base::Result<base::JsonValue> WebDriverSession::execute_async(std::string_view script,
                                                              base::JsonValue arguments) {
  if (!driver_) return base::fail("invalid session id", "the session has ended");
  return driver_->send("POST", "/session/" + id_ + "/execute/async",
                       {{"script", std::string(script)}, {"args", std::move(arguments)}});
}

base::Result<> WebDriverSession::end() {
  if (!driver_) return base::fail("invalid session id", "the session has ended");
  // The pointer is cleared before the request goes out, so a failed DELETE is not repeated by the
  // destructor, and a second end() reports an ended session.
  auto ended = std::exchange(driver_, nullptr)->send("DELETE", "/session/" + id_);
  if (!ended) return base::fail(std::move(ended.error()));
  return {};
}

base::Result<std::unique_ptr<DrivenProgram>> DrivenProgram::start(
    const std::filesystem::path& program, const std::vector<std::string>& arguments,
    const WebDriver::Environment& environment, const std::filesystem::path& output) {
  return launch(program, arguments, environment, &output);
}

base::Result<std::unique_ptr<DrivenProgram>> DrivenProgram::launch(
    const std::filesystem::path& program, const std::vector<std::string>& arguments,
    const WebDriver::Environment& environment, const std::filesystem::path* output) {
  constexpr int kAttempts = 5;
  // A loaded machine starts the program's inspector server within seconds.
  constexpr auto kListenWithin = std::chrono::seconds(90);
  // The port is free when chosen, but another process may take it before the program listens. That
  // case alone is retried, with a new port; the fifth attempt returns its error like any other
  // failure.
  for (int attempt = 1;; ++attempt) {
    auto port = unused_loopback_port();
    if (!port) return base::fail(std::move(port.error()));
    std::string address = "127.0.0.1:" + std::to_string(*port);
    // setsid(1) runs the program in place as the leader of a new process group.
    platform::SpawnRequest request;
    request.program = "/usr/bin/setsid";
    request.arguments = {program.string(), "--automation"};
    request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
    request.extra_environment = environment;
    // Has to come before the address is moved into the DrivenProgram below.
    request.extra_environment.emplace_back("WEBKIT_INSPECTOR_SERVER", address);
    request.stdin_mode = platform::StdioMode::null;
    const auto output_mode = output ? platform::StdioMode::file : platform::StdioMode::inherit;
    request.stdout_mode = output_mode;
    request.stderr_mode = output_mode;
    if (output) request.output_file = *output;
    // Keeps what earlier attempts, or other programs given the same file, have written.
    request.append_output = true;
    auto spawned = platform::spawn_process(request);
    if (!spawned) return base::fail("program_not_started", spawned.error().code);
    std::unique_ptr<DrivenProgram> started(
        new DrivenProgram(std::move(spawned->child), std::move(address)));
    auto listening = started->wait_until_listening(*port, Clock::now() + kListenWithin);
    if (listening) return started;
    // Ends this attempt's program before another is started or the error is returned.
    started->kill_now();
    if (listening.error().code != "inspector_port_taken" || attempt == kAttempts)
      return base::fail(std::move(listening.error()));
  }
}

base::Result<> DrivenProgram::wait_until_listening(int port, Clock::time_point deadline) {
  for (;;) {
    // Looked at first in each round, so a program that dies at startup is reported at once and not
    // after the full wait.
    auto ended = process_.try_wait();
    if (!ended) return base::fail(std::move(ended.error()));
    if (*ended)
      return base::fail("program_ended", "the program ended before it listened on " + address_);
    // Checking who holds the port matters: a connection that succeeds could just as well reach
    // some other process.
    switch (listener_on(port, process_.pid())) {
      case PortHolder::process:
        return {};
      case PortHolder::other:
        return base::fail("inspector_port_taken", "another process listens on " + address_);
      case PortHolder::none:
        break;
    }
    if (Clock::now() >= deadline)
      return base::fail("inspector_not_listening", "the program does not listen on " + address_);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void DrivenProgram::kill_now() {
  (void)process_.kill_and_wait_until(Clock::now() + std::chrono::seconds(10));
}

// Asks the program itself to end, gives it 10 s, and kills its whole group if it is still there.
DrivenProgram::~DrivenProgram() {
  if (!process_.valid()) return;
  auto ended = process_.try_wait();
  // An ended program, or one whose state cannot be read, gets no signal, as its pid may no longer
  // be its own.
  if (!ended || *ended) return;
  ::kill(process_.pid(), SIGTERM);
  ended = process_.wait_until(Clock::now() + std::chrono::seconds(10));
  // Still there: the group is killed while its leader is unreaped; the handle reaps it.
  if (ended && !*ended) ::kill(-process_.pid(), SIGKILL);
}

}  // namespace wendle::ui::testing
