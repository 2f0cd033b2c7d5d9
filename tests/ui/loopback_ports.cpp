/*
 * Picks a port by drawing random numbers below the kernel's ephemeral range and test-binding each,
 * and names a port's listener by matching socket inodes from the kernel's TCP tables against a
 * process's open descriptors. The port is not reserved: the probe socket is gone when the answer
 * is returned, so the caller should bind it soon. Both answers describe only the moment of the
 * call.
 */
#include "loopback_ports.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tcp_socket_table.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kLowestChosen = 10000;
// A range starting at 32768 leaves 22768 choices, 10000 to 32767; one starting at 10500 leaves
// 500, so the kernel picks instead.
constexpr int kFewestChoices = 1000;

// Whether `port` (0: any) can be bound on the loopback interface now; the port bound.
std::optional<int> bindable(int port) {
  platform::UniqueFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t size = sizeof(address);
  if (!probe || ::bind(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return std::nullopt;
  }
  // Read back through getsockname, since for port 0 the kernel's choice is known only after the
  // bind.
  return ntohs(address.sin_port);
}

// 0 when the range cannot be read, which makes the caller fall back to the kernel's choice.
int ephemeral_range_start() {
  std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
  int low = 0;
  return range >> low ? low : 0;
}

// The socket inodes of the listeners on `port` in one of /proc/net/tcp and tcp6.
void add_listeners(const fs::path& table, int port, std::vector<unsigned long>& inodes) {
  constexpr std::string_view kListening = "0A";
  for (const platform::TcpSocketRow& row : platform::tcp_socket_rows(table)) {
    const auto colon = row.local.rfind(':');
    if (row.state != kListening || colon == std::string::npos) continue;
    // The table writes ports in hexadecimal: a local address ending in ":1F90" is port 8080.
    if (std::stoi(row.local.substr(colon + 1), nullptr, 16) == port) inodes.push_back(row.inode);
  }
}

bool holds_socket(pid_t process, unsigned long inode) {
  const std::string wanted = "socket:[" + std::to_string(inode) + "]";
  std::error_code error;
  for (const auto& entry :
       fs::directory_iterator(fs::path("/proc") / std::to_string(process) / "fd", error)) {
    // A descriptor closed during the walk yields an empty path, which matches nothing.
    std::error_code unreadable;
    if (fs::read_symlink(entry.path(), unreadable).string() == wanted) return true;
  }
  return false;
}

}  // namespace

base::Result<int> unused_loopback_port() {
  const int ephemeral = ephemeral_range_start();
  if (ephemeral - kLowestChosen >= kFewestChoices) {
    std::mt19937 pick{std::random_device{}()};
    std::uniform_int_distribution<int> below(kLowestChosen, ephemeral - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const int port = below(pick);
      if (bindable(port)) return port;
    }
  }
  if (auto any = bindable(0)) return *any;
  return base::fail("no free loopback port");
}

PortHolder listener_on(int port, pid_t process) {
  std::vector<unsigned long> inodes;
  add_listeners("/proc/net/tcp", port, inodes);
  add_listeners("/proc/net/tcp6", port, inodes);
  if (inodes.empty()) return PortHolder::none;
  // One matching inode is enough, even if another process also listens on the port.
  const bool ours = std::ranges::any_of(
      inodes, [&](unsigned long inode) { return holds_socket(process, inode); });
  return ours ? PortHolder::process : PortHolder::other;
}

}  // namespace wendle::ui::testing
