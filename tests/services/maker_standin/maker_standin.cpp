#include "maker_standin.hpp"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>

#include "platform/fd_io.hpp"
#include "tests/support/build_paths.hpp"

namespace wendle::test {
namespace {

// A stand-in that takes longer than this to answer a command is broken.
constexpr int kAnswerTimeoutMs = 10000;

// Compares ASCII names without regard to case. The characters are taken as unsigned char because
// std::tolower is undefined for negative values.
bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

base::Result<std::unique_ptr<MakerStandin>> MakerStandin::start(MakerStandinOptions options) {
  // The constructor is private, so std::make_unique cannot reach it. Holding the object from the
  // start also means that an early return below runs the destructor, which stops a child already
  // spawned.
  std::unique_ptr<MakerStandin> maker(new MakerStandin());
  maker->https_ = options.https;
  platform::SpawnRequest request{.program = wendle::build_paths::maker_standin()};
  if (!options.prefix.empty()) request.arguments = {"--prefix", options.prefix};
  if (options.confirm_sign_in_after_ms) {
    request.arguments.insert(
        request.arguments.end(),
        {"--confirm-sign-in-after", std::to_string(*options.confirm_sign_in_after_ms)});
  }
  // The certificate files must exist before the spawn, since the child gets their paths as
  // arguments. They are written to the object's own folder_.
  if (options.https) {
    auto certificates = make_test_certificates(maker->folder_.path(), options.certificate_host);
    if (!certificates) return base::fail(certificates.error());
    maker->certificates_ = *certificates;
    request.arguments.insert(request.arguments.end(),
                             {"--tls-cert", certificates->certificate_file.string(), "--tls-key",
                              certificates->key_file.string()});
  }
  request.stderr_mode = platform::StdioMode::inherit;
  auto spawned = platform::spawn_process(request);
  if (!spawned) return base::fail(spawned.error());
  maker->process_.emplace(std::move(*spawned));
  const std::string port = maker->read_line();
  // all_of is true for an empty string, so the empty line that read_line() returns on failure
  // needs its own test. The digits check keeps other text away from std::stoi.
  if (port.empty() || !std::ranges::all_of(port, ::isdigit)) {
    return base::fail("maker_standin_gave_no_port");
  }
  maker->port_ = std::stoi(port);
  return maker;
}

MakerStandin::~MakerStandin() {
  // There is no child when start() failed before or during the spawn.
  if (!process_) return;
  // This must come before the wait, because the end of its input is what tells the child to stop.
  // If it has not ended after ten seconds it is killed.
  process_->stdin_pipe.reset();
  auto ended =
      process_->child.wait_until(std::chrono::steady_clock::now() + std::chrono::seconds(10));
  if (!ended || !*ended) (void)process_->child.kill();
}

std::string MakerStandin::origin() const {
  return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::string MakerStandin::localhost_origin() const {
  return std::string(https_ ? "https" : "http") + "://localhost:" + std::to_string(port_);
}

bool MakerStandin::script(const nlohmann::json& script) {
  // dump() without an indent writes no line breaks and escapes those inside strings, so the script
  // fits on one command line.
  return command("script " + script.dump()) == "ok";
}

bool MakerStandin::scan(const std::string& ticket) { return command("scan " + ticket) == "ok"; }

bool MakerStandin::add_token(const std::string& token, const nlohmann::json& account) {
  return command("token " + token + " " + account.dump()) == "ok";
}

bool MakerStandin::set_order_state(const std::string& order_id, const std::string& state) {
  return command("order " + order_id + " " + state) == "ok";
}

nlohmann::json MakerStandin::requests() {
  // An answer that is not JSON, including the empty one after a timeout, becomes an empty array,
  // so callers can always loop over the result.
  auto log = nlohmann::json::parse(command("log"), nullptr, false);
  return log.is_discarded() ? nlohmann::json::array() : log;
}

std::optional<std::string> MakerStandin::header_of(const nlohmann::json& request,
                                                   const std::string& name) {
  // Headers are logged as [name, value] pairs rather than an object, which keeps repeated names
  // and their order.
  for (const auto& header : request.at("headers")) {
    if (same_name(header.at(0).get<std::string>(), name)) return header.at(1).get<std::string>();
  }
  return std::nullopt;
}

std::string MakerStandin::command(const std::string& line) {
  // A failed write gives the empty string, which is not "ok", so the operations that return bool
  // report false.
  if (!platform::write_all(process_->stdin_pipe.get(), line + "\n")) return {};
  return read_line();
}

std::string MakerStandin::read_line() {
  std::array<char, 4096> buffer;
  for (;;) {
    // A read may bring part of a line or more than one. With "ok\n12" pending, "ok" is returned
    // and "12" stays for the next call.
    if (auto end = pending_output_.find('\n'); end != std::string::npos) {
      std::string line = pending_output_.substr(0, end);
      pending_output_.erase(0, end + 1);
      return line;
    }
    pollfd ready{.fd = process_->stdout_pipe.get(), .events = POLLIN, .revents = 0};
    // The time limit applies to each wait for more output, not to the whole line. A timeout or a
    // poll error gives an empty line.
    if (::poll(&ready, 1, kAnswerTimeoutMs) != 1) return {};
    auto count = platform::read_some(process_->stdout_pipe.get(), buffer);
    // A count of 0 means that the child has closed its output, so no further line can come.
    if (!count || *count == 0) return {};
    pending_output_.append(buffer.data(), *count);
  }
}

}  // namespace wendle::test
