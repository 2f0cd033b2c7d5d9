// The id forms a report may carry, and the error text of a reply that refused a report.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "services/reports/report_server_error.hpp"
#include "services/reports/uuid_text.hpp"

namespace wendle::services::reports {
namespace report_rules_test {

using nlohmann::json;

// Runs two functions over tables of inputs: is_uuid_text, which takes the hyphenated, plain,
// braced and urn forms of a UUID in either case, and report_server_error, which turns the body of
// a refusal into one line of key=value parts joined by colons.
TEST(ReportIds, AreTheTextFormsOfAUuid) {
  for (const std::string id :
       {"0f8fad5b-d9cb-469f-a165-70867728950e", "0F8FAD5BD9CB469FA16570867728950E",
        "{0f8fad5b-d9cb-469f-a165-70867728950e}",
        "urn:uuid:0f8fad5b-d9cb-469f-a165-70867728950e"}) {
    EXPECT_TRUE(is_uuid_text(id)) << id;
  }
  // The length alone is not enough: the third text has 36 characters like a proper id, but lacks
  // its first hyphen. Braces must come as a pair and the right way round.
  for (const std::string id :
       {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5bd9cb-469f-a165-70867728950e0",
        "0f8fad5b-d9cb-469f-a165-70867728950g", "{0f8fad5b-d9cb-469f-a165-70867728950e",
        "{0f8fad5b-d9cb-469f-a165-70867728950e{", "}0f8fad5b-d9cb-469f-a165-70867728950e}",
        "../../0f8fad5b-d9cb-469f-a165-7086772895", "0f8fad5b-d9cb-469f-a165-70867728950e/"}) {
    EXPECT_FALSE(is_uuid_text(id)) << id;
  }
}

TEST(ReportServerError, KeepsTheCodeAndTheWellFormedKeysOfTheMessage) {
  // A head of this length is not taken as an error code, but the keys that follow it are still
  // read.
  const std::string long_head = "report_" + std::string(122, 'a');  // 129 characters
  struct Case {
    json body;
    std::string text;
  };
  // The part before the first colon is kept as the error code if it is well formed and starts with
  // report_; otherwise report_server_failed stands in. The Chinese text has a code of its own, but
  // only as the whole message. A code that is missing, fractional or beyond the signed 64-bit
  // range becomes -1. In the last case both http_status parts stay in their order, while the
  // unknown key, the empty request_id, the oss_code with a space and the part without an equals
  // sign are dropped.
  const Case cases[] = {
      {{{"code", 5003},
        {"message", "report_attachment_read_failed:oss_code=AccessDenied:request_id=ab-12"}},
       "error_code=report_attachment_read_failed:api_code=5003:oss_code=AccessDenied:request_id="
       "ab-12"},
      {{{"code", 7}, {"message", "Something went wrong."}},
       "error_code=report_server_failed:api_code=7"},
      {{{"message", "plain"}}, "error_code=report_server_failed:api_code=-1"},
      {{{"code", 7.0}}, "error_code=report_server_failed:api_code=-1"},
      {{{"code", 18446744073709551615u}}, "error_code=report_server_failed:api_code=-1"},
      {{{"code", -3}, {"message", 12}}, "error_code=report_server_failed:api_code=-3"},
      {json::array({1, 2}), "error_code=report_server_failed:api_code=-1"},
      {{{"code", 1}, {"message", "report_a:x"}}, "error_code=report_a:api_code=1"},
      {{{"code", 1}, {"message", "report_"}}, "error_code=report_:api_code=1"},
      {{{"code", 1}, {"message", "report_ bad:http_status=500"}},
       "error_code=report_server_failed:api_code=1:http_status=500"},
      {{{"code", 1}, {"message", long_head + ":request_id=r"}},
       "error_code=report_server_failed:api_code=1:request_id=r"},
      {{{"code", 1}, {"message", "请求参数异常～"}},
       "error_code=report_attachment_parameters_invalid:api_code=1"},
      {{{"code", 1}, {"message", "请求参数异常～:http_status=400"}},
       "error_code=report_server_failed:api_code=1:http_status=400"},
      {{{"code", 2},
        {"message", "x:http_status=502:other=1:request_id=:oss_code=a b:http_status=503:junk"}},
       "error_code=report_server_failed:api_code=2:http_status=502:http_status=503"},
  };
  for (const auto& c : cases) EXPECT_EQ(report_server_error(c.body), c.text) << c.body.dump();
}

}  // namespace report_rules_test
}  // namespace wendle::services::reports
