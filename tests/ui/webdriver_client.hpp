// A W3C WebDriver client for end-to-end tests that drive the real program: it starts
// WebKitWebDriver on a free loopback port and speaks to it over HTTP (libcurl). The driver starts
// the program itself, as its "browser", with the program's --automation flag; every session then
// drives the program's own window.
//
//   auto driver = WebDriver::start({{"XDG_RUNTIME_DIR", private_folder}});
//   auto session = WebDriverSession::create(**driver, wendle::build_paths::wendle_program());
//   auto answer = session->execute_async(kScript, base::JsonValue::array({"document_open_inbox"}));
//
// The program inherits the driver's environment: give it private folders (runtime, data, cache)
// so that it neither hands over to a running instance nor writes into the user's home.
//
// A test may also start the program itself (DrivenProgram) and attach drivers to it, one after
// the other: the program runs on when a driver goes, and a later driver finds its window as it
// is then. WebKit's automation of a page does not outlive the page's process, so a test that
// ends that process lets its driver go first and attaches a new one after.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "platform/child_process.hpp"
#include "tests/support/build_paths.hpp"

namespace wendle::ui::testing {

// The driver on PATH; none when it is not installed (Debian package webkit2gtk-driver).
std::optional<std::filesystem::path> find_webkit_webdriver();

class DrivenProgram;

class WebDriver {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // Starts the driver with `environment` added to this process's and waits until it answers
  // /status. Errors: no driver installed, it does not start, or it does not become ready in time.
  [[nodiscard]] static base::Result<std::unique_ptr<WebDriver>> start(
      const Environment& environment, std::chrono::seconds ready_within = std::chrono::seconds(15));
  // The same, with the driver's standard output and error, and so those of every program it
  // starts, written to the file `output` (created or emptied) instead of this process's.
  [[nodiscard]] static base::Result<std::unique_ptr<WebDriver>> start(
      const Environment& environment, const std::filesystem::path& output,
      std::chrono::seconds ready_within = std::chrono::seconds(15));

  // A driver attached to `program`, which it drives instead of starting programs of its own.
  [[nodiscard]] static base::Result<std::unique_ptr<WebDriver>> attach(
      const DrivenProgram& program, std::chrono::seconds ready_within = std::chrono::seconds(15));

  // Ends the driver and every program it started: they run in a process group of their own,
  // which is asked to end (SIGTERM) and, once the driver has gone or after a few seconds, killed.
  ~WebDriver();
  WebDriver(const WebDriver&) = delete;
  WebDriver& operator=(const WebDriver&) = delete;

  // One command: `method` on `path` (from "/session..."), with a JSON body for POST. Returns the
  // reply's "value". A WebDriver error becomes its "error" code, with the message as detail; no
  // reply within `timeout` is "http_failed".
  [[nodiscard]] base::Result<base::JsonValue> send(
      std::string_view method, std::string_view path,
      const base::JsonValue& body = base::JsonValue::object(),
      std::chrono::seconds timeout = std::chrono::seconds(60));

 private:
  WebDriver(platform::ChildProcess driver, int port) : driver_(std::move(driver)), port_(port) {}

  // Standard output and error to the file when one is given, else inherited; attached to the
  // program at `target` (host:port) when one is given.
  [[nodiscard]] static base::Result<std::unique_ptr<WebDriver>> launch(
      const Environment& environment, const std::filesystem::path* output,
      const std::string* target, std::chrono::seconds ready_within);

  platform::ChildProcess driver_;
  int port_;
};

class WebDriverSession {
 public:
  // A new session whose browser is `program` started with --automation and `arguments`.
  [[nodiscard]] static base::Result<WebDriverSession> create(
      WebDriver& driver, const std::filesystem::path& program,
      std::vector<std::string> arguments = {});

  // A new session of a driver attached to a program (WebDriver::attach): it drives that
  // program's window, once the program listens (within `within`).
  [[nodiscard]] static base::Result<WebDriverSession> attach(
      WebDriver& driver, std::chrono::seconds within = std::chrono::seconds(30));

  // Deletes the session when it is still open.
  ~WebDriverSession();
  WebDriverSession(WebDriverSession&& other) noexcept
      : driver_(std::exchange(other.driver_, nullptr)), id_(std::move(other.id_)) {}
  WebDriverSession& operator=(WebDriverSession&&) = delete;

  // Runs `script` as the body of an async function in the page: `arguments` are its arguments
  // followed by the callback that ends it with a value. Returns that value.
  [[nodiscard]] base::Result<base::JsonValue> execute_async(
      std::string_view script, base::JsonValue arguments = base::JsonValue::array());

  // Deletes the session (the driver then closes the program). Once.
  [[nodiscard]] base::Result<> end();
  // Lets the session go without deleting it, for a program that must run on after its driver
  // goes: deleting the session would close its window.
  void release() { driver_ = nullptr; }

  const std::string& id() const { return id_; }

 private:
  WebDriverSession(WebDriver& driver, std::string id) : driver_(&driver), id_(std::move(id)) {}

  WebDriver* driver_;  // null once ended
  std::string id_;
};

// The program started by the test with --automation, its window open to drivers through WebKit's
// inspector server on a free loopback port.
class DrivenProgram {
 public:
  // Starts `program` with --automation and `arguments`, `environment` added to this process's
  // and its output written to the file `output`.
  [[nodiscard]] static base::Result<std::unique_ptr<DrivenProgram>> start(
      const std::filesystem::path& program, const std::vector<std::string>& arguments,
      const WebDriver::Environment& environment, const std::filesystem::path& output);

  // Asks the program to end (SIGTERM, as when the user closes it) and kills it after a few
  // seconds.
  ~DrivenProgram();
  DrivenProgram(const DrivenProgram&) = delete;
  DrivenProgram& operator=(const DrivenProgram&) = delete;

  pid_t pid() const { return process_.pid(); }
  // Where drivers reach it ("127.0.0.1:<port>").
  const std::string& address() const { return address_; }

 private:
  DrivenProgram(platform::ChildProcess process, std::string address)
      : process_(std::move(process)), address_(std::move(address)) {}

  platform::ChildProcess process_;
  std::string address_;
};

}  // namespace wendle::ui::testing
