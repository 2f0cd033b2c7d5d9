/*
 * Checks how an error code is reduced to a telemetry category, how the API base URL is picked and
 * trimmed, and how a build runs on a thread made for it. The thread tests cover both outcomes: a
 * result travels back to the caller, while an exception ends the whole process.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include "app/startup/context_thread.hpp"
#include "app/startup/start_up_failure.hpp"
#include "app/states/api_base_url.hpp"
#include "app/telemetry/telemetry_error_category.hpp"

namespace wendle::app {
namespace {

TEST(TelemetryErrorCategory, ClassifiesByPrefix) {
  // The first word alone is not enough and case matters: `auth` and `Auth_x` are both unknown. A
  // suffix such as `:method=GetPage` leaves the category unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"auth_storage_read_failed", "authentication_failed"},
      {"auth", "unknown"},
      {"sidecar_response_timeout", "processing_timeout"},
      {"sidecar_response_timeout:method=GetPage", "processing_timeout"},
      {"sidecar_response_invalid", "unknown"},
      {"editor_preview_not_found", "preview_failed"},
      {"text_preview_response_invalid", "preview_failed"},
      {"editor_save_path_missing", "save_failed"},
      {"text_commit_request_invalid", "save_failed"},
      {"pdf_path_invalid", "file_access_failed"},
      {"Auth_x", "unknown"},
      {"open_file_not_found", "unknown"},
      {"", "unknown"},
  };
  for (const auto& [code, category] : cases)
    EXPECT_EQ(telemetry_error_category(code), category) << code;
}

TEST(ApiBaseUrl, TakesAValidOverrideAndDropsTrailingSlashes) {
  EXPECT_EQ(api_base_url("http://127.0.0.1:8080//"), "http://127.0.0.1:8080");
  EXPECT_EQ(api_base_url(std::nullopt),
            api_base_url("\xff\xfe"));  // not UTF-8: the built-in origin
  EXPECT_FALSE(api_base_url(std::nullopt).ends_with('/'));
  EXPECT_TRUE(api_base_url(std::nullopt).starts_with("https://"));
}

TEST(ContextThread, BuildsOnAThreadOfItsOwnWithALargeStack) {
  auto built = build_on_context_thread<std::pair<std::size_t, std::string>>([] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    std::size_t stack = 0;
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    // Linux limits a thread name to 16 bytes with its terminator, so the expected name below stops
    // after 15 characters, in the middle of a word.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return std::pair<std::size_t, std::string>{stack, name};
  });
  EXPECT_GE(built.first, kContextThreadStackBytes);
  EXPECT_EQ(built.second, "generated wendl");
}

TEST(ContextThreadDeathTest, AFailedBuildEndsTheProgramWithStatus101) {
  // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test runner,
  // and matches the pattern against what the child wrote to stderr.
  EXPECT_EXIT(run_on_context_thread([] { throw std::runtime_error("broken asset table"); }),
              ::testing::ExitedWithCode(101),
              "the generated Wendle `Context` panicked during creation\n");
}

}  // namespace
}  // namespace wendle::app
