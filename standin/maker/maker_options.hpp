// The stand-in's command line.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace wendle::standin::maker {

struct MakerOptions {
  std::string prefix;  // the API paths are served under it ("/p" serves "/p/api/...")
  // HTTPS with this certificate chain and key (PEM files); plain HTTP without them.
  std::string tls_certificate;
  std::string tls_key;
  // Sign-in tickets count as scanned once they are this old (a local run has nobody to scan).
  std::optional<std::chrono::milliseconds> confirm_sign_in_after;
};

// --prefix <path>, --tls-cert <file>, --tls-key <file>, --confirm-sign-in-after <milliseconds>;
// none when the arguments are not that.
std::optional<MakerOptions> parse_maker_options(const std::vector<std::string>& arguments);

}  // namespace wendle::standin::maker
