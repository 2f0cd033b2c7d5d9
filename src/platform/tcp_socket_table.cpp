/*
 * Splits each line after the heading at whitespace and keeps five of its leading columns as a row.
 */
#include "platform/tcp_socket_table.hpp"

#include <fstream>
#include <sstream>

namespace wendle::platform {

std::vector<TcpSocketRow> tcp_socket_rows(const std::filesystem::path& path) {
  std::vector<TcpSocketRow> rows;
  std::ifstream table(path);
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, queues, timer, retransmits;
    unsigned long timeout = 0;
    TcpSocketRow row;
    // Columns count by position, so the unkept ones must still be read to reach owner and inode; a
    // line that ends early adds no row.
    if (fields >> slot >> row.local >> row.remote >> row.state >> queues >> timer >> retransmits >>
        row.owner >> timeout >> row.inode)
      rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace wendle::platform
