/*
 * Decides from the host's text alone, without a name lookup, whether it means this machine.
 */
#include "services/maker_api/loopback_host.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <string>

namespace wendle::services::maker_api {

bool is_loopback_host(std::string_view host) {
  if (host == "localhost") return true;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    in6_addr address{};
    std::string inner(host.substr(1, host.size() - 2));
    return inet_pton(AF_INET6, inner.c_str(), &address) == 1 && IN6_IS_ADDR_LOOPBACK(&address);
  }
  in_addr address{};
  std::string text(host);
  return inet_pton(AF_INET, text.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace wendle::services::maker_api
