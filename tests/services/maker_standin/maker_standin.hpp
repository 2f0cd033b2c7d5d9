// The real stand-in maker server, run as a child process for one test: script its paths, mark
// sign-in tickets scanned, hand it tokens, read its request log. Ends with the object.
//
//   auto maker = wendle::test::MakerStandin::start({.https = true});
//   ASSERT_TRUE(maker) << maker.error().code;
//   (*maker)->script({{"/api/account/token/info", {{{"status", 500}}}}});
//   ... client.send({.url = (*maker)->origin() + "/api/account/token/info"}) ...
//   EXPECT_EQ((*maker)->requests().size(), 1);
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "child_processes.hpp"
#include "platform/spawn_process.hpp"
#include "test_certificates.hpp"

namespace wendle::test {

struct MakerStandinOptions {
  std::string prefix;  // the API paths are served under it ("/p")
  bool https = false;  // HTTPS with certificates made for this run (see certificates())
  // With HTTPS: the one host name its certificate is for (empty: 127.0.0.1 and localhost).
  std::string certificate_host;
  // Sign-in tickets count as scanned once they are this many milliseconds old.
  std::optional<int> confirm_sign_in_after_ms;
};

class MakerStandin {
 public:
  // The error's code says what failed (the certificates, the spawn, no port line).
  [[nodiscard]] static base::Result<std::unique_ptr<MakerStandin>> start(
      MakerStandinOptions options = {});

  // Closes its standard input, which stops it, and waits for it.
  ~MakerStandin();
  MakerStandin(const MakerStandin&) = delete;
  MakerStandin& operator=(const MakerStandin&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
  std::string origin() const;
  // The same port under the host name "localhost": another origin on this machine.
  std::string localhost_origin() const;
  // The files of an HTTPS stand-in: a client trusts its `ca_file`.
  const std::optional<TestCertificates>& certificates() const { return certificates_; }

  // Replaces the per-path script ({"<path>": [entry, ...]}, see standin/maker/README.md);
  // false when the stand-in refused it.
  bool script(const nlohmann::json& script);
  // Marks a ticket handed out by the QR-code path as scanned; false for an unknown ticket.
  bool scan(const std::string& ticket);
  // Makes the token-info and report paths accept `token` as `account`.
  bool add_token(const std::string& token, const nlohmann::json& account);
  // Moves a recharge order to "pending", "paid" (credited) or "closed"; false for an unknown order.
  bool set_order_state(const std::string& order_id, const std::string& state);
  // Every request received so far: {"method", "path", "query", "headers", "body"}.
  nlohmann::json requests();
  // The value of the first header `name` (any case) of a logged request, or none.
  static std::optional<std::string> header_of(const nlohmann::json& request,
                                              const std::string& name);

 private:
  MakerStandin() = default;
  // Sends one command line and returns the answer line ("" when the stand-in is gone).
  std::string command(const std::string& line);
  std::string read_line();

  TempDir folder_;
  std::optional<TestCertificates> certificates_;
  std::optional<platform::SpawnedProcess> process_;
  std::string pending_output_;
  int port_ = 0;
  bool https_ = false;
};

}  // namespace wendle::test
