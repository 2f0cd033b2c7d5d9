/*
 * Runs the engine as a real process and checks it from outside, over gRPC on the loopback address
 * and by its exit status. The handshake gives the port and the instance id, and the process object
 * gives the secret; together they form the metadata a call needs. The tests cover the identity the
 * engine reports, the calls it refuses, a method it does not serve and its exit after Shutdown.
 * The last test starts the program in a mode that serves nothing here: it scans a made-up font
 * folder, writes a cache file and exits.
 */
#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "kelvor/sidecar/v2/lifecycle.grpc.pb.h"
#include "kelvor/sidecar/v2/tasks.grpc.pb.h"
#include "platform/spawn_process.hpp"
#include "tests/editor/sidecar_test_support.hpp"
#include "tests/standin/method_calls.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
namespace pb = kelvor::sidecar::v2;

// The channel itself carries no credentials, so what the engine accepts or refuses rests on the
// metadata of each call.
std::shared_ptr<grpc::Channel> channel_to(const SidecarProcess& process) {
  return grpc::CreateChannel("127.0.0.1:" + std::to_string(process.handshake().port),
                             grpc::InsecureChannelCredentials());
}

using Metadata = std::vector<std::pair<std::string, std::string>>;

// Both entries are needed: the secret under the Bearer scheme and the instance id from the
// handshake. The refusal cases below are variations on this pair.
Metadata proper_metadata(const SidecarProcess& process) {
  return {{"authorization", "Bearer " + process.secret()},
          {"x-sidecar-instance", process.handshake().instance_id}};
}

// The deadline turns an engine that never answers into a failed status after five seconds. `info`
// is optional and is filled even when the call fails, so the status has to be checked before its
// fields mean anything.
grpc::Status get_info(const SidecarProcess& process, const Metadata& metadata,
                      pb::ServiceInfo* info = nullptr) {
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + 5s);
  for (const auto& [key, value] : metadata) context.AddMetadata(key, value);
  pb::ServiceInfo reply;
  auto status = test_support::call_method<pb::LifecycleService>(
      *channel_to(process), "GetInfo", &context, pb::GetInfoRequest(), &reply);
  if (info) *info = reply;
  return status;
}

class StandInEngine : public test_support::StandInTest {};

TEST_F(StandInEngine, AnswersGetInfoWithTheIdentityOfItsHandshake) {
  auto process = start("");
  ASSERT_TRUE(process) << process.error().code;
  pb::ServiceInfo info;
  auto status = get_info(*process, proper_metadata(*process), &info);
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(info.protocol_version(), "2.0");
  EXPECT_EQ(info.transport(), "grpc");
  EXPECT_EQ(info.api_package(), "kelvor.sidecar.v2");
  EXPECT_EQ(info.instance_id(), process->handshake().instance_id);
  EXPECT_TRUE(info.ready());
}

TEST_F(StandInEngine, RefusesEveryCallWithoutTheSecretAndTheInstance) {
  auto process = start("");
  ASSERT_TRUE(process) << process.error().code;
  std::string secret = process->secret();
  std::string other_secret = secret;
  // Changes just the last character, and always to a different one: a final '0' becomes '1' and
  // anything else becomes '0'. The length stays the same, so a check of length or of a prefix
  // alone would let it through.
  other_secret.back() = other_secret.back() == '0' ? '1' : '0';
  std::string instance = process->handshake().instance_id;
  // Each case departs from the proper metadata in one way, except the first, which sends none. The
  // prefix case relies on a secret longer than 63 characters; otherwise the cut would leave it
  // whole.
  std::vector<std::pair<const char*, Metadata>> cases{
      {"nothing", {}},
      {"no instance", {{"authorization", "Bearer " + secret}}},
      {"no authorization", {{"x-sidecar-instance", instance}}},
      {"other secret",
       {{"authorization", "Bearer " + other_secret}, {"x-sidecar-instance", instance}}},
      {"bare secret", {{"authorization", secret}, {"x-sidecar-instance", instance}}},
      {"lower-case scheme",
       {{"authorization", "bearer " + secret}, {"x-sidecar-instance", instance}}},
      {"secret prefix",
       {{"authorization", "Bearer " + secret.substr(0, 63)}, {"x-sidecar-instance", instance}}},
      {"other instance",
       {{"authorization", "Bearer " + secret}, {"x-sidecar-instance", instance + "x"}}},
      {"authorization twice",
       {{"authorization", "Bearer " + secret},
        {"authorization", "Bearer " + secret},
        {"x-sidecar-instance", instance}}},
  };
  for (const auto& [name, metadata] : cases) {
    auto status = get_info(*process, metadata);
    EXPECT_EQ(status.error_code(), grpc::StatusCode::UNAUTHENTICATED) << name;
    // The refusal must not repeat the secret in its message, where a caller who lacks it could
    // read it.
    EXPECT_EQ(status.error_message().find(secret), std::string::npos) << name;
  }
}

TEST_F(StandInEngine, AMethodItDoesNotServeIsUnimplementedOnceAuthorized) {
  auto process = start("");
  ASSERT_TRUE(process) << process.error().code;
  grpc::ClientContext context;
  // With proper metadata the call gets past authorization, so the status tells of the method
  // itself. Without it the answer would be UNAUTHENTICATED, as in the test above.
  for (const auto& [key, value] : proper_metadata(*process)) context.AddMetadata(key, value);
  pb::CancelTaskReply reply;
  auto status = test_support::call_method<pb::TaskService>(*channel_to(*process), "CancelTask",
                                                           &context, pb::TaskRef(), &reply);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::UNIMPLEMENTED);
}

TEST_F(StandInEngine, ShutdownAnswersThenTheEngineExitsOnItsOwn) {
  auto process = start("");
  ASSERT_TRUE(process) << process.error().code;
  grpc::ClientContext context;
  for (const auto& [key, value] : proper_metadata(*process)) context.AddMetadata(key, value);
  pb::ShutdownReply reply;
  auto status = test_support::call_method<pb::LifecycleService>(
      *channel_to(*process), "Shutdown", &context, pb::ShutdownRequest(), &reply);
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_TRUE(reply.accepted());

  // Its standard input still open: only the Shutdown can end it, and a busy machine may take its
  // time, so the wait is for the exit itself.
  auto waited = process->child().wait_until(std::chrono::steady_clock::now() + 120s);
  // There are two layers to check, the result of the wait and the exit status inside it, and both
  // must hold a value before the double dereference below.
  ASSERT_TRUE(waited && *waited) << "the engine did not exit after Shutdown";
  const platform::ExitStatus exited = **waited;
  EXPECT_TRUE(exited.exited_normally());
  EXPECT_EQ(exited.exit_code(), 0);
  // Stopping a sidecar that has already exited returns at its first look, well before the half
  // second it gives one that is still running.
  auto before = std::chrono::steady_clock::now();
  stop_sidecar_child(*process);
  // The bound of 400 ms lies under the half second of grace, so a stop that waited the grace out
  // would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 400ms);
}

TEST_F(StandInEngine, ImportModeLeavesTheChineseFontCacheInTheFontFolder) {
  // Both files hold the same placeholder bytes, so only their names and folders can tell them
  // apart. The Noto CJK file should be listed, and the DejaVu file is there to show that the scan
  // does not take in every font.
  auto data = dir_.path() / "data";
  std::filesystem::create_directories(data / "fonts" / "noto");
  std::filesystem::create_directories(dir_.path() / "library");
  std::ofstream(data / "fonts" / "noto" / "NotoSansCJK-Regular.ttc") << "font bytes";
  std::ofstream(data / "fonts" / "DejaVuSans.ttf") << "font bytes";

  platform::SpawnRequest request;
  request.program = test_support::kelvor_service();
  request.arguments = {"--import-system-chinese-fonts"};
  // The environment points the font library, the data folder and the home folder into the test's
  // own directory, so the result does not depend on the user's files there.
  request.extra_environment = {{"KELVOR_APP_FONT_DIR", (dir_.path() / "library").string()},
                               {"XDG_DATA_HOME", data.string()},
                               {"HOME", (dir_.path() / "home").string()}};
  request.stdin_mode = request.stdout_mode = request.stderr_mode = platform::StdioMode::null;
  request.below_normal_priority = true;
  auto spawned = platform::spawn_process(request);
  ASSERT_TRUE(spawned) << spawned.error().code;
  std::optional<platform::ExitStatus> exited;
  // Polls for up to 1000 rounds of 10 ms, about ten seconds. A poll that finds no exit leaves
  // `exited` empty and the loop goes on; the assertion after it catches a process that never
  // ended.
  for (int i = 0; i < 1000 && !exited; ++i) {
    std::this_thread::sleep_for(10ms);
    if (auto polled = spawned->child.try_wait()) exited = *polled;
  }
  ASSERT_TRUE(exited);
  EXPECT_EQ(exited->exit_code(), 0);

  std::ifstream cache_file(dir_.path() / "library" / ".system-chinese-fonts-v1.json");
  ASSERT_TRUE(cache_file.good());
  auto cache = nlohmann::json::parse(cache_file);
  std::vector<std::string> paths;
  // at() throws when a key is absent, so a cache of another shape fails the test instead of giving
  // an empty list, which would satisfy the DejaVu check below.
  for (const auto& font : cache.at("fonts")) paths.push_back(font.at("path"));
  EXPECT_NE(
      std::ranges::find(paths, (data / "fonts" / "noto" / "NotoSansCJK-Regular.ttc").string()),
      paths.end());
  EXPECT_EQ(std::ranges::find(paths, (data / "fonts" / "DejaVuSans.ttf").string()), paths.end());
}

}  // namespace
}  // namespace wendle::editor::sidecar
