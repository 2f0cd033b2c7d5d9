// The system's tables of TCP sockets (/proc/net/tcp for IPv4, /proc/net/tcp6 for IPv6), read row
// by row as the kernel writes them.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace wendle::platform {

struct TcpSocketRow {
  // Addresses as the table writes them: the address's bytes as the numbers they are in memory,
  // then the port, in upper-case hexadecimal ("0100007F:1F90").
  std::string local;
  std::string remote;
  std::string state;  // the state's code in hexadecimal: "0A" listens, "01" is connected
  uid_t owner = 0;
  // The socket's inode; 0 for a socket its process has closed, which lingers with no owner.
  unsigned long inode = 0;
};

// Every row of the table at `path`; none when it cannot be read.
std::vector<TcpSocketRow> tcp_socket_rows(const std::filesystem::path& path);

}  // namespace wendle::platform
