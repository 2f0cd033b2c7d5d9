/*
 * Turns the command line into MakerOptions, reading it as name and value pairs and refusing the
 * whole of it at the first thing that does not fit.
 */
#include "maker_options.hpp"

#include <charconv>

namespace wendle::standin::maker {
namespace {

// A count of milliseconds: decimal digits only, up to a day.
std::optional<std::chrono::milliseconds> milliseconds_of(const std::string& text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // The stop check refuses trailing text: "15x" parses as 15 but stops at the "x". The upper bound
  // is 24 * 60 * 60 * 1000.
  if (text.empty() || error != std::errc() || stop != end || value < 0 || value > 86'400'000)
    return std::nullopt;
  return std::chrono::milliseconds(value);
}

}  // namespace

std::optional<MakerOptions> parse_maker_options(const std::vector<std::string>& arguments) {
  MakerOptions options;
  for (std::size_t i = 0; i < arguments.size(); i += 2) {
    if (i + 1 >= arguments.size()) return std::nullopt;
    const std::string& value = arguments[i + 1];
    if (arguments[i] == "--prefix") {
      options.prefix = value;
    } else if (arguments[i] == "--tls-cert") {
      options.tls_certificate = value;
    } else if (arguments[i] == "--tls-key") {
      options.tls_key = value;
    } else if (arguments[i] == "--confirm-sign-in-after") {
      options.confirm_sign_in_after = milliseconds_of(value);
      if (!options.confirm_sign_in_after) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  while (options.prefix.ends_with('/')) options.prefix.pop_back();
  // Both TLS files or neither: bare_server looks at the certificate alone to choose between HTTP
  // and HTTPS.
  if (options.tls_certificate.empty() != options.tls_key.empty()) return std::nullopt;
  return options;
}

}  // namespace wendle::standin::maker
