// A W3C WebDriver client for end-to-end tests that drive the real program: it starts
// WebKitWebDriver on an unused loopback port and speaks to it over HTTP (libcurl). A session starts
// the program with its --automation flag and drives the program's own window.
//
//   auto driver = WebDriver::start({{"XDG_RUNTIME_DIR", private_folder}});
//   auto session = WebDriverSession::create(**driver, wendle::build_paths::wendle_program());
//   auto answer = session->execute_async(kScript, base::JsonValue::array({"document_open_inbox"}));
//
// The program gets the driver's environment: give it private folders (runtime, data, cache) so
// that it neither hands over to a running instance nor writes into the user's home.
//
// The client starts a session's program itself (a DrivenProgram) rather than letting the driver
// start it as its "browser": the driver picks the program's inspector port by binding to port 0
// and letting it go, and under load another process takes that port first, which leaves the
// session waiting for good. The session's requests go to a driver attached to that program; the
// program is killed when the session is deleted, as the driver does with a browser of its own.
//
// A test may also start the program itself (DrivenProgram) and attach drivers to it, one after
// the other: the program runs on when a driver goes, and a later driver finds its window as it
// is then. WebKit's automation of a page does not outlive the page's process, so a test that
// ends that process lets its driver go first and attaches a new one after.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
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

  // Ends the driver and every program its sessions started: the programs are killed; the driver
  // runs in a process group of its own, which is asked to end (SIGTERM) and, once the driver has
  // gone or after a few seconds, killed.
  ~WebDriver();
  WebDriver(const WebDriver&) = delete;
  WebDriver& operator=(const WebDriver&) = delete;

  // One command: `method` on `path` (from "/session..."), with a JSON body for POST. Returns the
  // reply's "value". A WebDriver error becomes its "error" code, with the message as detail; no
  // reply within `timeout` is "http_failed". A command of a session that WebDriverSession::create
  // started goes to the driver attached to that session's program.
  [[nodiscard]] base::Result<base::JsonValue> send(
      std::string_view method, std::string_view path,
      const base::JsonValue& body = base::JsonValue::object(),
      std::chrono::seconds timeout = std::chrono::seconds(60));

 private:
  friend class WebDriverSession;

  // The program of a session this driver's client started, and the driver attached to it.
  struct Launched {
    std::unique_ptr<DrivenProgram> program;
    std::unique_ptr<WebDriver> driver;
  };

  WebDriver(platform::ChildProcess driver, int port) : driver_(std::move(driver)), port_(port) {}

  // Starts `program` with `arguments` in this driver's environment and output, attaches a driver
  // to it and opens a session there; the session's id.
  [[nodiscard]] base::Result<std::string> start_program_session(
      const std::filesystem::path& program, const std::vector<std::string>& arguments);

  // Standard output and error to the file when one is given, else inherited; attached to the
  // program at `target` (host:port) when one is given.
  [[nodiscard]] static base::Result<std::unique_ptr<WebDriver>> launch(
      const Environment& environment, const std::filesystem::path* output,
      const std::string* target, std::chrono::seconds ready_within);

  platform::ChildProcess driver_;
  int port_;
  Environment environment_;                      // the programs' environment
  std::optional<std::filesystem::path> output_;  // their output file; none: this process's
  std::map<std::string, Launched> launched_;     // by session id
};

class WebDriverSession {
 public:
  // A new session whose program is `program` started with --automation and `arguments`.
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

  // Deletes the session (its program then goes). Once.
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
// inspector server on a loopback port (loopback_ports.hpp). It leads a process group of its own,
// so that what it starts goes with it.
class DrivenProgram {
 public:
  // Starts `program` with --automation and `arguments`, `environment` added to this process's
  // and its output added to the file `output` (created when missing), and
  // waits until its inspector server listens. A program that finds its port taken by another
  // process is started again on another port. Errors: it does not start, it ends first, or it
  // does not listen within 90 s.
  [[nodiscard]] static base::Result<std::unique_ptr<DrivenProgram>> start(
      const std::filesystem::path& program, const std::vector<std::string>& arguments,
      const WebDriver::Environment& environment, const std::filesystem::path& output);

  // Asks the program to end (SIGTERM, as when the user closes it) and kills what is left of its
  // group after a few seconds.
  ~DrivenProgram();
  DrivenProgram(const DrivenProgram&) = delete;
  DrivenProgram& operator=(const DrivenProgram&) = delete;

  pid_t pid() const { return process_.pid(); }
  // Where drivers reach it ("127.0.0.1:<port>").
  const std::string& address() const { return address_; }

  // Kills the program at once (SIGKILL), as a driver kills a browser of its own, and reaps it.
  // What it started ends by itself, as after a crash: its web processes still write what they
  // hold for the next run.
  void kill_now();

 private:
  friend class WebDriver;

  // start(), the output going to this process's own streams when `output` is null.
  [[nodiscard]] static base::Result<std::unique_ptr<DrivenProgram>> launch(
      const std::filesystem::path& program, const std::vector<std::string>& arguments,
      const WebDriver::Environment& environment, const std::filesystem::path* output);

  DrivenProgram(platform::ChildProcess process, std::string address)
      : process_(std::move(process)), address_(std::move(address)) {}

  // Until the program's inspector server listens on `port`; "inspector_port_taken" when another
  // process listens there.
  [[nodiscard]] base::Result<> wait_until_listening(int port,
                                                    std::chrono::steady_clock::time_point deadline);

  platform::ChildProcess process_;
  std::string address_;
};

}  // namespace wendle::ui::testing
