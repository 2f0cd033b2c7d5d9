// maker_standin [--prefix <path>] [--tls-cert <file> --tls-key <file>]
//               [--confirm-sign-in-after <milliseconds>]
//
// Serves the maker's API on 127.0.0.1 at a free port, prints the port on its own line, then reads
// control commands from standard input until it closes (see control_commands.hpp); stops then.
// Exit status: 0 after an orderly stop, 2 for a bad command line, 4 when it cannot listen.
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "control_commands.hpp"
#include "maker_options.hpp"
#include "maker_server.hpp"

int main(int argc, char** argv) {
  using namespace wendle::standin::maker;
  auto options = parse_maker_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    std::cerr << "usage: maker_standin [--prefix <path>] [--tls-cert <file> --tls-key <file>] "
                 "[--confirm-sign-in-after <milliseconds>]\n";
    return 2;
  }
  MakerWorld world;
  if (options->confirm_sign_in_after)
    world.accounts.confirm_sign_ins_after(*options->confirm_sign_in_after);
  auto server = make_maker_server(*options, world);
  const int port = server ? server->bind_to_any_port("127.0.0.1") : -1;
  if (port <= 0) {
    std::cerr << "maker_standin: cannot listen on 127.0.0.1\n";
    return 4;
  }
  std::thread listener([&] { server->listen_after_bind(); });
  std::cout << port << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
    std::cout << run_control_command(line, world) << std::endl;
  }
  world.stop.set();
  server->stop();
  listener.join();
  return 0;
}
