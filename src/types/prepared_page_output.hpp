// The output files the sidecar prepared for a page output or a merge. The commands keep the reply
// for themselves: they fetch each output's bytes and return only totals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_record.hpp"

namespace wendle::types {

// No relation between the fields is checked here (a start page above the end page reads as
// given); the page output command judges the values.
struct PreparedPageOutput {
  std::string output_id;         // the bytes are fetched under this id
  std::uint64_t start_page = 0;  // 1-based, inclusive
  std::uint64_t end_page = 0;    // 1-based, inclusive
  std::uint64_t page_count = 0;
  std::uint64_t file_size = 0;

  friend bool operator==(const PreparedPageOutput&, const PreparedPageOutput&) = default;
};

struct PreparedPageOutputResponse {
  std::string operation;                    // as the sidecar names it
  std::string verification_status;          // "pass" when the prepared files passed
  std::vector<PreparedPageOutput> outputs;  // in output order

  friend bool operator==(const PreparedPageOutputResponse&,
                         const PreparedPageOutputResponse&) = default;
};

[[nodiscard]] base::JsonResult<PreparedPageOutputResponse> parse_prepared_page_output_response(
    std::string_view text);

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::PreparedPageOutput> {
  using R = wendle::types::PreparedPageOutput;
  // clang-format off
  static constexpr auto spec = record<R>("PreparedPageOutput", UnknownKeys::ignore,
      required("outputId", &R::output_id),
      required<SizeCodec>("startPage", &R::start_page),
      required<SizeCodec>("endPage", &R::end_page),
      required<SizeCodec>("pageCount", &R::page_count),
      required("fileSize", &R::file_size));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::PreparedPageOutputResponse> {
  using R = wendle::types::PreparedPageOutputResponse;
  // clang-format off
  static constexpr auto spec = record<R>("PreparedPageOutputResponse", UnknownKeys::ignore,
      required("operation", &R::operation),
      required("verificationStatus", &R::verification_status),
      required("outputs", &R::outputs));
  // clang-format on
};
