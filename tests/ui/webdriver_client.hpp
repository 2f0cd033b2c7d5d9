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

  // Standard output and error to the file when one is given, else inherited.
  [[nodiscard]] static base::Result<std::unique_ptr<WebDriver>> launch(
      const Environment& environment, const std::filesystem::path* output,
      std::chrono::seconds ready_within);

  platform::ChildProcess driver_;
  int port_;
};

class WebDriverSession {
 public:
  // A new session whose browser is `program` started with --automation and `arguments`.
  [[nodiscard]] static base::Result<WebDriverSession> create(
      WebDriver& driver, const std::filesystem::path& program,
      std::vector<std::string> arguments = {});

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

  const std::string& id() const { return id_; }

 private:
  WebDriverSession(WebDriver& driver, std::string id) : driver_(&driver), id_(std::move(id)) {}

  WebDriver* driver_;  // null once ended
  std::string id_;
};

}  // namespace wendle::ui::testing
