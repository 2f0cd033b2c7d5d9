// Inputs shaped to make the decoder spend time or memory out of proportion to their size. Each
// large case decodes in a child process held to a CPU time and address space budget, so that a
// decoder that goes quadratic or reserves gigabytes fails quickly instead of stalling the run.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "protocol/message_codec.hpp"
#include "protocol/messages/models.hpp"
#include "protocol/messages/reading.hpp"
#include "protocol/messages/resources.hpp"
#include "wire_bytes.hpp"

namespace {

namespace v2 = wendle::protocol::v2;
namespace wire = wendle::protocol::wire;
using wendle::protocol::testing::bytes_of;

// The gRPC channel's receive limit: the largest reply the program ever decodes.
constexpr std::size_t kReplyLimit = 4 * 1024 * 1024;

// Allows the rest of this process `cpu_seconds` more CPU time (then SIGXCPU ends it) and
// `address_space` more bytes of address space (then an allocation fails and it aborts).
void limit_process(rlim_t cpu_seconds, rlim_t address_space) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const rlim_t used = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1;
  const rlimit cpu{used + cpu_seconds, used + cpu_seconds + 1};
  rlim_t pages = 0;
  std::ifstream{"/proc/self/statm"} >> pages;
  const rlim_t mapped = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  const rlimit memory{mapped + address_space, mapped + address_space};
  if (setrlimit(RLIMIT_CPU, &cpu) != 0 || setrlimit(RLIMIT_AS, &memory) != 0) std::_Exit(2);
}

constexpr rlim_t kCpuSeconds = 1;
constexpr rlim_t kAddressSpace = rlim_t{512} << 20;

TEST(MessageDecodingBounds, ReadsAReplyOfOneValuePackedRunsInLinearTime) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Field 2 of a pages request, 1,398,101 times a packed run holding the one value 7.
  std::vector<std::uint8_t> bytes;
  while (bytes.size() + 3 < kReplyLimit) bytes.insert(bytes.end(), {0x12, 0x01, 0x07});
  const std::size_t runs = bytes.size() / 3;
  EXPECT_EXIT(
      {
        limit_process(kCpuSeconds, kAddressSpace);
        const auto request = wire::decode<v2::PagesRequest>(bytes);
        const bool read = request && request->pages.size() == runs && request->pages.back() == 7;
        std::_Exit(read ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MessageDecodingBounds, SizesAListForTheRecordsOfItsOwnMessageOnly) {
  // A text unit's capabilities list (field 16) of three items (key 0A), then five unit_id records
  // of the unit itself, whose key is 0A too.
  std::string hex = "82 01 06 0A 00 0A 00 0A 00";
  for (int i = 0; i < 5; ++i) hex += " 0A 00";
  const auto unit = wire::decode<v2::DtoEditorEditableTextUnit>(bytes_of(hex));
  ASSERT_TRUE(unit.has_value()) << unit.error().text();
  ASSERT_TRUE(unit->capabilities.has_value());
  EXPECT_EQ(unit->capabilities->items.size(), 3u);
  EXPECT_EQ(unit->capabilities->items.capacity(), 3u);
  EXPECT_EQ(unit->unit_id, "");
}

TEST(MessageDecodingBounds, ReservesNothingForTheRecordsThatFollowAListInAFullReply) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A page whose text unit list (field 10) holds one empty unit, then as many empty optional
  // content records (field 1, key 0A, like the list's items) as fill the reply. Reserving a text
  // unit for each of them would take gigabytes.
  std::vector<std::uint8_t> bytes{0x52, 0x02, 0x0A, 0x00};
  while (bytes.size() + 2 <= kReplyLimit) bytes.insert(bytes.end(), {0x0A, 0x00});
  EXPECT_EXIT(
      {
        limit_process(kCpuSeconds, kAddressSpace);
        const auto page = wire::decode<v2::DtoEditorPagePayload>(bytes);
        const bool read = page && page->editable_text_units &&
                          page->editable_text_units->items.size() == 1 &&
                          page->optional_content_visibility.has_value();
        std::_Exit(read ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MessageDecodingBounds, RefusesALengthPrefixOfTwoToThe64MinusOneWithoutAllocatingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 2^64 - 1 as a varint, then a few bytes: far less than the prefix announces.
  const std::string huge = " FF FF FF FF FF FF FF FF FF 01 00 00 00";
  struct Case {
    const char* what;
    std::string hex;
    bool (*decode)(std::span<const std::uint8_t> bytes);
  };
  const Case cases[] = {
      {"message field", "0A" + huge,
       [](auto bytes) { return wire::decode<v2::SearchRequest>(bytes).has_value(); }},
      {"packed list", "12" + huge,
       [](auto bytes) { return wire::decode<v2::SearchRequest>(bytes).has_value(); }},
      {"string", "1A" + huge,
       [](auto bytes) { return wire::decode<v2::SearchRequest>(bytes).has_value(); }},
      {"bytes", "12" + huge,
       [](auto bytes) { return wire::decode<v2::ResourceData>(bytes).has_value(); }},
      {"unknown field", "7A" + huge,
       [](auto bytes) { return wire::decode<v2::SearchRequest>(bytes).has_value(); }},
  };
  for (const auto& c : cases) {
    const auto bytes = bytes_of(c.hex);
    EXPECT_EXIT(
        {
          limit_process(kCpuSeconds, kAddressSpace);
          std::_Exit(c.decode(bytes) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "")
        << c.what;
  }
  EXPECT_EQ(wire::decode<v2::SearchRequest>(bytes_of("1A" + huge)).error().text(),
            "failed to decode Protobuf message: SearchRequest.query: buffer underflow");
}

}  // namespace
