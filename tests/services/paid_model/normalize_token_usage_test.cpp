// The token counts of a model reply as the metered call reports them: all three, consistent, or
// none.
#include "services/paid_model/normalize_token_usage.hpp"

#include <gtest/gtest.h>

#include "base/json_text_reader.hpp"

namespace wendle::services::paid_model {
namespace {

// Parses each usage text, passes it through normalize_token_usage and compares the result as text,
// where null means that the counts were not usable.
TEST(NormalizeTokenUsage, GivesTheThreeCountsOnlyWhenTheyAddUp) {
  // A count of 100,000,000 passes and 100,000,001 does not. The total must be the exact sum, so 1
  // and 2 with a total of 4 give null, and 5.0 is no integer count. Other keys, such as x, are
  // dropped.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"prompt_tokens":100000000,"completion_tokens":0,"total_tokens":100000000,"x":1})",
       R"({"completion_tokens":0,"prompt_tokens":100000000,"total_tokens":100000000})"},
      {R"({"prompt_tokens":100000001,"completion_tokens":0,"total_tokens":100000001})", "null"},
      {R"({"prompt_tokens":1,"completion_tokens":100000001,"total_tokens":100000002})", "null"},
      {R"({"prompt_tokens":1,"completion_tokens":2,"total_tokens":4})", "null"},
      {R"({"prompt_tokens":5.0,"completion_tokens":2,"total_tokens":7})", "null"},
      {R"({"prompt_tokens":-1,"completion_tokens":2,"total_tokens":1})", "null"},
      {R"({"completion_tokens":2,"total_tokens":2})", "null"},
      {R"("12")", "null"},
      {"null", "null"},
  };
  for (const auto& [usage, normalized] : cases) {
    EXPECT_EQ(normalize_token_usage(*base::parse_json_value(usage)).dump(), normalized) << usage;
  }
}

}  // namespace
}  // namespace wendle::services::paid_model
