// The version number and the download link check, which decide what the update check accepts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/update/download_url.hpp"
#include "services/update/version_number.hpp"

namespace wendle::services::update {
namespace version_rules_test {

TEST(VersionNumber, ReadsMajorMinorPatchAndRefusesEverythingElse) {
  struct Case {
    std::string text;
    std::optional<std::uint64_t> number;  // none: "UPDATE_INVALID_VERSION"
  };
  const Case cases[] = {
      {"4.2.1", 40201},
      {"1.2.3-beta.1", 10203},
      {"1.2.3+build7", 10203},
      {"01.02.03", 10203},
      {"0.0.1", 1},
      {"4.2.99", 40299},  // the largest minor and patch
      {"4.99.0", 49900},
      {"1844674407370955.16.15", 18446744073709551615u},  // the largest number
      {"1844674407370955.16.16", std::nullopt},           // one more overflows
      {"18446744073709551616.0.0", std::nullopt},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"1..3", std::nullopt},
      {"1.100.0", std::nullopt},
      {"1.2.100", std::nullopt},
      {"1.2.x", std::nullopt},
      {" 1.2.3", std::nullopt},
      {"1.2.+3", std::nullopt},
      {"-1.2.3", std::nullopt},
      {"0.0.0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto number = version_number(c.text);
    if (c.number) {
      ASSERT_TRUE(number) << c.text;
      EXPECT_EQ(*number, *c.number) << c.text;
    } else {
      ASSERT_FALSE(number) << c.text;
      EXPECT_EQ(number.error().code, "UPDATE_INVALID_VERSION") << c.text;
    }
  }
}

TEST(ValidateDownloadUrl, TakesPlainWebLinksWithAHostOnly) {
  struct Case {
    std::string text;
    std::optional<std::string> opened;  // none: "UPDATE_INVALID_DOWNLOAD"
  };
  const Case cases[] = {
      {"https://downloads.example.com/wendle-4.3.0.exe",
       "https://downloads.example.com/wendle-4.3.0.exe"},
      {"HTTP://Example.COM/a?b=c#d", "http://Example.COM/a?b=c#d"},
      {"https://example.com", "https://example.com/"},
      {"ftp://example.com/file", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"https://user@example.com/", std::nullopt},
      {"https://:secret@example.com/", std::nullopt},
      {"https://user:secret@example.com/", std::nullopt},
      {"https://", std::nullopt},
      {"https://:443/x", std::nullopt},
      {"/relative/path", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto url = validate_download_url(c.text);
    if (c.opened) {
      ASSERT_TRUE(url) << c.text;
      EXPECT_EQ(url->text, *c.opened) << c.text;
    } else {
      ASSERT_FALSE(url) << c.text << " gave " << url->text;
      EXPECT_EQ(url.error().code, "UPDATE_INVALID_DOWNLOAD") << c.text;
    }
  }
}

}  // namespace version_rules_test
}  // namespace wendle::services::update
