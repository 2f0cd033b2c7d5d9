#include "standin/engine/serve.hpp"

#include <grpcpp/grpcpp.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/latch.hpp"
#include "base/uuid.hpp"
#include "base/worker_pool.hpp"
#include "platform/environment_variable.hpp"
#include "platform/fd_io.hpp"
#include "standin/engine/agent/agent_conversation_methods.hpp"
#include "standin/engine/annotations/annotation_methods.hpp"
#include "standin/engine/annotations/stamp_library.hpp"
#include "standin/engine/calls/operation_log.hpp"
#include "standin/engine/conversion/conversion_methods.hpp"
#include "standin/engine/editing/editing_candidates.hpp"
#include "standin/engine/editing/editing_checks.hpp"
#include "standin/engine/editing/editing_source_delete.hpp"
#include "standin/engine/engine_service.hpp"
#include "standin/engine/handshake_line.hpp"
#include "standin/engine/layers/optional_content_methods.hpp"
#include "standin/engine/lifecycle_methods.hpp"
#include "standin/engine/pages/agent_extracts.hpp"
#include "standin/engine/pages/page_methods.hpp"
#include "standin/engine/protocol/protocol_methods.hpp"
#include "standin/engine/reading/reading_methods.hpp"
#include "standin/engine/reading/session_methods.hpp"
#include "standin/engine/resources/icon_catalogue.hpp"
#include "standin/engine/resources/image_info_method.hpp"
#include "standin/engine/resources/resource_list_methods.hpp"
#include "standin/engine/resources/resource_stream.hpp"
#include "standin/engine/resources/source_image_method.hpp"
#include "standin/engine/script/call_log.hpp"
#include "standin/engine/script/engine_script.hpp"
#include "standin/engine/script/startup_faults.hpp"
#include "standin/engine/secret_input.hpp"
#include "standin/engine/sessions/session_store.hpp"
#include "standin/engine/task_start_methods.hpp"
#include "standin/engine/tasks/task_methods.hpp"
#include "standin/engine/tasks/task_store.hpp"
#include "standin/engine/watermarks/watermark_ai_methods.hpp"
#include "standin/engine/watermarks/watermark_methods.hpp"

namespace wendle::standin {
namespace {

void say(std::string_view text) {
  (void)platform::write_all(STDERR_FILENO, std::string(text) + "\n");
}
void print(std::string_view text) { (void)platform::write_all(STDOUT_FILENO, text); }

// Lines of mixed one- and three-byte characters, so that a kept tail can be seen to start on a
// character boundary.
void flood_standard_error(std::size_t bytes) {
  std::string block;
  for (std::size_t line = 0; block.size() < 65536; ++line) {
    block += "flood line " + std::to_string(line) + " 汉字漢字かな flood\n";
  }
  for (std::size_t sent = 0; sent < bytes; sent += block.size()) {
    (void)platform::write_all(STDERR_FILENO, block);
  }
  (void)platform::write_all(STDERR_FILENO, "flood ends here\n");
}

std::string listen_address(const ServeCommand& command) {
  std::string host =
      command.host.find(':') != std::string::npos ? "[" + command.host + "]" : command.host;
  return host + ":" + std::to_string(command.port);
}

// What the engine reads before it serves: its start-up faults, its script, the secret on standard
// input and a fresh instance id. A failure has been said on standard error; its exit status is 2.
struct StartInputs {
  StartupFaults faults;
  std::unique_ptr<EngineScript> script;
  std::string secret;
  std::string instance_id;
};

std::optional<StartInputs> read_start_inputs() {
  const auto refuse = [](std::string_view code) {
    say("stand-in engine: " + std::string(code));
    return std::nullopt;
  };
  auto faults =
      parse_startup_faults(platform::environment_variable(kStartupFaultsVariable).value_or(""));
  if (!faults) return refuse(faults.error().code);
  auto script = EngineScript::from_environment();
  if (!script) return refuse(script.error().code);
  auto secret = read_secret_line(STDIN_FILENO);
  if (!secret) return refuse(secret.error().code);
  auto instance_id = base::new_uuid_text();
  if (!instance_id) return refuse("no instance id: " + instance_id.error().code);
  return StartInputs{std::move(*faults), std::move(*script), std::move(*secret),
                     std::move(*instance_id)};
}

// The faults that act before anything is served; true when the engine gives up (exit status 3).
bool act_on_early_faults(const StartupFaults& faults, std::string_view secret) {
  if (faults.leak_secret) say("stand-in engine: the secret is " + std::string(secret));
  if (faults.stderr_flood_bytes > 0) {
    flood_standard_error(faults.stderr_flood_bytes);
    ::close(STDERR_FILENO);
  }
  if (faults.exit_before_handshake) say("stand-in engine: giving up before the handshake");
  return faults.exit_before_handshake;
}

// Every method the engine serves, over the stores they share.
MethodTable engine_methods(const std::string& instance_id, std::function<void()> stop,
                           const std::shared_ptr<SessionStore>& sessions,
                           const std::shared_ptr<OperationLog>& operations,
                           base::WorkerPool& pool) {
  MethodTable methods;
  add_lifecycle_methods(methods, instance_id, std::move(stop));
  add_session_methods(methods, sessions);
  add_reading_methods(methods, sessions);
  add_resource_list_methods(methods);
  add_icon_catalogue_methods(methods);
  const ChangingStores changing{sessions, operations, &pool};
  const PageStores pages{sessions, std::make_shared<CandidateStore>(),
                         std::make_shared<OutputStore>(), std::make_shared<MergeSourceStore>()};
  add_editing_checks(methods, sessions);
  add_editing_candidates(methods, changing, sessions, pages.candidates);
  add_editing_source_delete(methods, changing, sessions, std::make_shared<DeleteTicketStore>());
  add_page_methods(methods, changing, pages);
  add_merge_methods(methods, changing, pages);
  auto views = std::make_shared<OptionalContentStore>();
  add_optional_content_methods(methods, changing, pages.candidates, views);
  add_annotation_methods(methods, changing, std::make_shared<StampLibrary>());
  add_source_image_method(methods, sessions);
  add_image_info_method(methods);
  add_resource_stream(methods, ResourceStores{sessions, pages.candidates, pages.outputs,
                                              pages.merge_sources, views});
  const WatermarkStores watermarks{sessions, pages.candidates, std::make_shared<WatermarkStore>()};
  add_watermark_methods(methods, changing, watermarks);
  add_watermark_ai_methods(methods, changing, watermarks);
  auto tasks = std::make_shared<TaskStore>(instance_id);
  auto conversations = std::make_shared<AgentConversations>();
  auto word = std::make_shared<ConversionStore>();
  auto extracts = std::make_shared<AgentExtractStore>(sessions);
  add_agent_extract_methods(methods, extracts);
  add_task_start_methods(methods, sessions, operations, tasks, watermarks, conversations, word,
                         extracts);
  add_conversion_methods(methods, changing, word);
  add_agent_conversation_methods(methods, changing, conversations, tasks);
  add_task_methods(methods, operations, tasks);
  return methods;
}

// The handshake line on standard output, with whatever the start-up faults put around it or in
// its place.
void announce(const StartupFaults& faults, std::string_view secret, const std::string& instance_id,
              int port) {
  std::this_thread::sleep_for(faults.handshake_delay);
  if (faults.leak_secret) print(std::string(secret) + "\n");
  if (faults.banner) {
    print("kelvor stand-in engine " + std::string(kStandinServiceVersion) + " starting\n");
  }
  if (faults.blank_line) {
    print(" \t \r\n");
  } else if (faults.invalid_utf8) {
    print("\xff\xfe{}\n");
  } else {
    print(handshake_line(instance_id, static_cast<std::uint16_t>(port), faults));
  }
  if (faults.close_stdout) ::close(STDOUT_FILENO);
  if (faults.trace_lines) {
    say("[agent-trace] planning step 1");
    say("[agent-trace]no blank after the mark");
    say("an ordinary line");
  }
}

// Standard input stays open for the engine's whole life; its end is the request to stop.
void stop_when_standard_input_ends(std::shared_ptr<base::Latch<>> stop, bool ignore_end) {
  std::thread([stop = std::move(stop), ignore_end] {
    std::array<char, 256> buffer;
    while (true) {
      auto got = platform::read_some(STDIN_FILENO, buffer);
      if (!got || *got == 0) break;
    }
    if (!ignore_end) stop->set();
  }).detach();
}

}  // namespace

int serve(const ServeCommand& command) {
  auto inputs = read_start_inputs();
  if (!inputs) return 2;
  if (act_on_early_faults(inputs->faults, inputs->secret)) return 3;
  auto call_log = CallLog::from_environment(inputs->secret);
  if (!call_log) {
    say("stand-in engine: " + call_log.error().code);
    return 2;
  }

  // Destroyed in reverse order: the server first (it waits for the calls in flight), then the
  // pool, which runs what is still queued (operations completing in the background).
  auto sessions = std::make_shared<SessionStore>();
  auto operations = std::make_shared<OperationLog>();
  base::WorkerPool pool;
  // The engine's one reason to end: standard input closed or a Shutdown call answered.
  auto stop = std::make_shared<base::Latch<>>();
  MethodTable methods = engine_methods(
      inputs->instance_id, [stop] { stop->set(); }, sessions, operations, pool);
  std::vector<std::string> paths;
  for (const auto& [path, method] : methods) paths.push_back(path);
  EngineService service(CallAuthorizer(inputs->secret, inputs->instance_id), std::move(methods),
                        sessions, CallEnvironment{pool, *inputs->script}, **call_log);
  grpc::ServerBuilder builder;
  int port = 0;
  builder.AddListeningPort(listen_address(command), grpc::InsecureServerCredentials(), &port);
  builder.RegisterCallbackGenericService(&service);
  // The deadline a call carries is not enforced here: after its response head a stream runs until
  // the engine ends it, as the shell's client expects of the real engine.
  builder.AddChannelArgument(GRPC_ARG_ENABLE_DEADLINE_CHECKS, 0);
  // Concurrent streams are left unlimited (gRPC's default): the shell's one connection carries
  // every call at once, and a limit below the page reads the shell keeps in flight would hold a
  // health check behind stalled ones as a queue of workers would.
  std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
  if (!server || port <= 0 || port > 65535) {
    say("stand-in engine: cannot listen on " + listen_address(command));
    return 4;
  }

  announce(inputs->faults, inputs->secret, inputs->instance_id, port);
  // While the shell still starts: its first calls then find their messages' classes made.
  (void)pool.submit([paths = std::move(paths)] { prepare_message_types(paths); });
  stop_when_standard_input_ends(stop, inputs->faults.ignore_stdin_eof);
  (void)stop->wait();
  server->Shutdown(std::chrono::system_clock::now() + std::chrono::milliseconds(200));
  // Its connections closed, the engine still has its state to let go of, which can take a while.
  server.reset();
  std::this_thread::sleep_for(inputs->faults.linger_after_stop);
  return 0;
}

}  // namespace wendle::standin
