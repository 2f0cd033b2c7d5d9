/*
 * Checks how the one line a sidecar prints at its start becomes a handshake or an error text. The
 * path has two steps: parsing turns the trimmed line into seven typed fields, and validation then
 * judges their values. Parse errors carry a position and a quote of the line, while validation
 * errors are bare codes. Most cases are variants of one good line with a single value replaced,
 * and they run through a helper that returns the first error or "ok".
 */
#include "editor/sidecar/sidecar_handshake.hpp"

#include <gtest/gtest.h>

namespace wendle::editor::sidecar {
namespace {

constexpr std::string_view kGood =
    R"({"protocolVersion":"2.0","transport":"grpc","httpVersion":"2","apiPackage":"kelvor.sidecar.v2",)"
    R"("instanceId":"i-1","host":"127.0.0.1","port":40123})";

// Parses and checks a line as the start does; the first error text, or "ok".
std::string outcome(std::string_view line) {
  auto handshake = parse_sidecar_handshake(line);
  if (!handshake) return handshake.error().code;
  auto valid = validate_sidecar_handshake(*handshake);
  return valid ? "ok" : valid.error().code;
}

// Replaces the value of one key in the good line. The value starts after the key, its two quotes
// and the colon, hence key.size() + 3: 7 characters for "port". It ends at the next comma or
// closing brace, so the key must be present and its old value free of both. The new value is raw
// JSON, so a string has to bring its own quotes.
std::string with(std::string_view key, std::string_view json_value) {
  std::string line(kGood);
  auto at = line.find("\"" + std::string(key) + "\":");
  auto start = at + key.size() + 3;
  auto end = line.find_first_of(",}", start);
  return line.replace(start, end - start, json_value);
}

TEST(SidecarHandshake, ReadsAllSevenFieldsFromAnObject) {
  auto handshake = parse_sidecar_handshake(kGood);
  ASSERT_TRUE(handshake) << handshake.error().code;
  EXPECT_EQ(handshake->protocol_version, "2.0");
  EXPECT_EQ(handshake->transport, "grpc");
  EXPECT_EQ(handshake->http_version, "2");
  EXPECT_EQ(handshake->api_package, "kelvor.sidecar.v2");
  EXPECT_EQ(handshake->instance_id, "i-1");
  EXPECT_EQ(handshake->host, "127.0.0.1");
  EXPECT_EQ(handshake->port, 40123);
}

// The name becomes part of the test's name, so it must be unique within its list and hold only
// characters that GoogleTest accepts there.
struct LineCase {
  const char* name;
  std::string line;
  std::string expected;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class HandshakeLine : public testing::TestWithParam<LineCase> {};

TEST_P(HandshakeLine, GivesItsOutcome) { EXPECT_EQ(outcome(GetParam().line), GetParam().expected); }

const std::string kArray = R"(["2.0","grpc","2","kelvor.sidecar.v2","i-1","127.0.0.1",40123])";

// Blanks around the line are trimmed, including the Unicode spaces U+3000 and U+00A0. Unknown keys
// are skipped even when their values are nested, and an array of the seven values in field order
// works as well as an object. Any 127.x.x.x address counts as loopback.
INSTANTIATE_TEST_SUITE_P(
    Accepted, HandshakeLine,
    testing::Values(LineCase{"SpacesAndWindowsLineEnd", "  " + std::string(kGood) + "  \r\n", "ok"},
                    LineCase{"UnicodeSpaceAround", "\u3000" + std::string(kGood) + "\u00a0\n",
                             "ok"},
                    LineCase{"FurtherKeySkipped",
                             "{\"extra\":[1,{\"a\":null}]," + std::string(kGood.substr(1)), "ok"},
                    LineCase{"SevenElementArray", kArray, "ok"},
                    LineCase{"AnyLoopbackV4", with("host", "\"127.9.9.9\""), "ok"},
                    LineCase{"LoopbackV6", with("host", "\"::1\""), "ok"}),
    [](const auto& info) { return std::string(info.param.name); });

// Columns count from 1 and point at where reading stopped: column 26 in HostTwice is the end of
// the second key, before its value, and 143 in PortAsText is the closing quote of "1". Port 0 fits
// a u16, so it passes parsing and fails validation with the bare code. VersionBeforeInstance
// breaks two rules to fix their order; offset 20 is where 2.0 begins, after {"protocolVersion":".
// A host must first be a well-formed address and then a loopback one, which gives two different
// codes.
INSTANTIATE_TEST_SUITE_P(
    Refused, HandshakeLine,
    testing::Values(
        LineCase{"Empty", " \t\r\n", "sidecar_handshake_empty"},
        LineCase{"SixElements", R"(["2.0","grpc","2","kelvor.sidecar.v2","i-1","127.0.0.1"])",
                 "sidecar_handshake_invalid: invalid length 6, expected struct SidecarHandshake "
                 "with 7 elements "
                 "at line 1 column 56; "
                 "received=[\"2.0\",\"grpc\",\"2\",\"kelvor.sidecar.v2\",\"i-1\",\"127.0.0.1\"]"},
        LineCase{"EightElements", R"(["2.0","grpc","2","kelvor.sidecar.v2","i-1","127.0.0.1",1,2])",
                 "sidecar_handshake_invalid: trailing characters at line 1 column 59; received="
                 "[\"2.0\",\"grpc\",\"2\",\"kelvor.sidecar.v2\",\"i-1\",\"127.0.0.1\",1,2]"},
        LineCase{"NoPort",
                 R"({"protocolVersion":"2.0","transport":"grpc","httpVersion":"2",)"
                 R"("apiPackage":"kelvor.sidecar.v2","instanceId":"i-1","host":"127.0.0.1"})",
                 "sidecar_handshake_invalid: missing field `port` at line 1 column 133; received="
                 "{\"protocolVersion\":\"2.0\",\"transport\":\"grpc\",\"httpVersion\":\"2\","
                 "\"apiPackage\":"
                 "\"kelvor.sidecar.v2\",\"instanceId\":\"i-1\",\"host\":\"127.0.0.1\"}"},
        LineCase{"HostTwice", R"({"host":"127.0.0.1","host":"127.0.0.1"})",
                 "sidecar_handshake_invalid: duplicate field `host` at line 1 column 26; received="
                 "{\"host\":\"127.0.0.1\",\"host\":\"127.0.0.1\"}"},
        LineCase{"PortAsText", with("port", "\"1\""),
                 "sidecar_handshake_invalid: invalid type: string \"1\", expected u16 at line 1 "
                 "column 143; "
                 "received=" +
                     with("port", "\"1\"").substr(0, 160)},
        LineCase{"Port70000", with("port", "70000"),
                 "sidecar_handshake_invalid: invalid value: integer `70000`, expected u16 at line "
                 "1 column 145; "
                 "received=" +
                     with("port", "70000").substr(0, 160)},
        LineCase{"PortZero", with("port", "0"), "sidecar_handshake_invalid"},
        LineCase{"EmptyInstance", with("instanceId", "\"\""), "sidecar_handshake_invalid"},
        LineCase{"VersionBeforeInstance", with("instanceId", "\"\"").replace(20, 3, "2.1"),
                 "protocol_version_mismatch"},
        LineCase{"TransportCase", with("transport", "\"GRPC\""), "protocol_version_mismatch"},
        LineCase{"HttpVersion", with("httpVersion", "\"1.1\""), "protocol_version_mismatch"},
        LineCase{"Package", with("apiPackage", "\"kelvor.sidecar.v1\""),
                 "protocol_version_mismatch"},
        LineCase{"HostName", with("host", "\"localhost\""), "sidecar_host_invalid"},
        LineCase{"BracketedV6", with("host", "\"[::1]\""), "sidecar_host_invalid"},
        LineCase{"LeadingZeroOctet", with("host", "\"127.0.0.01\""), "sidecar_host_invalid"},
        LineCase{"OtherV4", with("host", "\"10.0.0.1\""), "sidecar_host_not_loopback"},
        LineCase{"MappedLoopback", with("host", "\"::ffff:127.0.0.1\""),
                 "sidecar_host_not_loopback"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SidecarHandshake, QuotesOnlyTheFirst160CharactersOfTheTrimmedLine) {
  std::string line = "  " + std::string(250, 'x') + std::string(250, 'y');
  auto result = parse_sidecar_handshake(line);
  ASSERT_FALSE(result);
  // The first x is the third character of the raw line, so column 1 shows that positions count
  // from the trimmed text.
  EXPECT_TRUE(result.error().code.starts_with(
      "sidecar_handshake_invalid: expected value at line 1 column 1"))
      << result.error().code;
  EXPECT_TRUE(result.error().code.ends_with("; received=" + std::string(160, 'x')))
      << result.error().code;
}

// Each character here takes three bytes, so the quote of 160 characters is 480 bytes long. A limit
// of 160 bytes would stop inside the 54th character.
TEST(SidecarHandshake, CountsQuotedCharactersNotBytes) {
  std::string line;
  for (int i = 0; i < 200; ++i) line += "汉";
  auto result = parse_sidecar_handshake(line);
  ASSERT_FALSE(result);
  std::string quoted;
  for (int i = 0; i < 160; ++i) quoted += "汉";
  EXPECT_TRUE(result.error().code.ends_with("; received=" + quoted)) << result.error().code;
}

}  // namespace
}  // namespace wendle::editor::sidecar
