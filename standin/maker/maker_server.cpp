/*
 * Builds the HTTP or HTTPS server and routes its requests through one function. Each request is
 * logged, then offered to the script, then to the metered model paths, and last to the default
 * paths. The handlers share the caller's options and world by reference.
 */
#include "maker_server.hpp"

#include "default_paths.hpp"
#include "paid_model_paths.hpp"
#include "reply_writer.hpp"

namespace wendle::standin::maker {
namespace {

// Stalled replies hold their worker until the stand-in stops, so there are plenty.
constexpr std::size_t kWorkers = 32;

void answer(const MakerOptions& options, MakerWorld& world, const httplib::Request& request,
            httplib::Response& response) {
  world.log.add(request);
  // The script is asked with the full path, prefix included, so an entry also wins over the 404
  // for paths outside the prefix.
  auto reply = world.script.next(request.path);
  if (!reply) {
    const std::string_view path = request.path;
    if (!path.starts_with(options.prefix)) {
      reply = json_reply(404, {{"code", 404}, {"message", "not found"}});
    } else {
      // With the prefix "/p", "/p/api/x" becomes "/api/x", the form both reply functions take.
      const std::string_view api_path = path.substr(options.prefix.size());
      reply = paid_model_reply(request, api_path, world.accounts, world.paid);
      if (!reply) reply = default_reply(request, api_path, world.accounts);
    }
  }
  write_reply(*reply, response, world.stop);
}

std::unique_ptr<httplib::Server> bare_server(const MakerOptions& options) {
  if (options.tls_certificate.empty()) return std::make_unique<httplib::Server>();
  auto server = std::make_unique<httplib::SSLServer>(options.tls_certificate.c_str(),
                                                     options.tls_key.c_str());
  if (!server->is_valid()) return nullptr;
  return server;
}

}  // namespace

std::unique_ptr<httplib::Server> make_maker_server(const MakerOptions& options, MakerWorld& world) {
  auto server = bare_server(options);
  if (!server) return nullptr;
  // The server takes ownership of the pool returned here.
  server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  const auto handler = [&options, &world](const httplib::Request& request,
                                          httplib::Response& response) {
    answer(options, world, request, response);
  };
  const std::string every_path = ".*";
  // httplib sends HEAD requests to the Get handlers too.
  server->Get(every_path, handler)
      .Post(every_path, handler)
      .Put(every_path, handler)
      .Patch(every_path, handler)
      .Delete(every_path, handler)
      .Options(every_path, handler);
  return server;
}

}  // namespace wendle::standin::maker
