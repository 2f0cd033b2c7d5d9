// The metered model client's test bench: the real stand-in maker, the API base pointed at it, and
// a login token stored the way the program stores it, in a temporary data folder.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "maker_standin.hpp"
#include "platform/key_file_store.hpp"
#include "services/account/auth_token.hpp"
#include "tests/app/process_test_support.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::services::paid_model::testing {

// A desktop where no Secret Service answers: the token's key goes to the key file.
class NoKeyring final : public platform::KeyStore {
 public:
  base::Result<platform::ProtectorKey> load_or_keep(const platform::ProtectorKey&) override {
    return base::fail("keyring_unavailable");
  }
};

inline std::vector<std::unique_ptr<platform::KeyStore>> key_file_only(
    const std::filesystem::path& folder) {
  std::vector<std::unique_ptr<platform::KeyStore>> stores;
  stores.push_back(std::make_unique<NoKeyring>());
  stores.push_back(std::make_unique<platform::KeyFileStore>(folder));
  return stores;
}

class PaidModelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = wendle::test::MakerStandin::start({});
    ASSERT_TRUE(started) << started.error().code;
    maker = std::move(*started);
    base_url.emplace("TARVO_API_BASE_URL", maker->origin());
  }

  // The maker knows `token` and it is stored as the login.
  void sign_in(const std::string& token = "token-of-the-test") {
    ASSERT_TRUE(maker->add_token(token, {{"id", 1}, {"name", "Test user"}}));
    ASSERT_TRUE(account::write_auth_token(storage, token));
  }
  void sign_out() { ASSERT_TRUE(account::clear_auth_token(storage)); }

  // The requests the maker received on `path` (query left out).
  std::vector<nlohmann::json> requests_to(const std::string& path) {
    std::vector<nlohmann::json> found;
    for (auto& request : maker->requests()) {
      if (request["path"] == path) found.push_back(request);
    }
    return found;
  }

  wendle::test::TempDir dir;
  std::filesystem::path data = dir.path() / "data";
  platform::TokenProtector protector{key_file_only(data)};
  std::atomic<int> revocations = 0;
  account::AuthTokenStorage storage{data, protector, [this] { ++revocations; }};
  std::unique_ptr<wendle::test::MakerStandin> maker;
  std::optional<app::testing::ScopedEnvironmentVariable> base_url;
};

}  // namespace wendle::services::paid_model::testing
