#include "maker_options.hpp"

namespace wendle::standin::maker {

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
    } else {
      return std::nullopt;
    }
  }
  while (options.prefix.ends_with('/')) options.prefix.pop_back();
  if (options.tls_certificate.empty() != options.tls_key.empty()) return std::nullopt;
  return options;
}

}  // namespace wendle::standin::maker
