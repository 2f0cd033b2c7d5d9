// One step of the watermark-finding and removal workflow of a document session: the argument of
// `editor_watermark_command`. The step is named by the member "action", which stands among the
// step's own fields; the command writes the request back as a value tree, takes "action" out for
// the route path and sends the rest as the route body.
//
// Counts are read as u64. Values are passed on unchecked (empty lists, stale revisions, offsets
// beyond the end): the payload codec and the sidecar judge them. An absent optional field is left
// out of the written body: the body's optional fields have no null form in the protocol message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json_tagged_record.hpp"
#include "types/seed_mode_codec.hpp"
#include "types/word_layout_mode.hpp"

namespace wendle::types {

struct WatermarkRequest {
  // Stops the session's running watermark work; work already done stays.
  struct Cancel {
    friend bool operator==(const Cancel&, const Cancel&) = default;
  };
  struct Analyze {
    std::vector<std::uint64_t> pages;  // from 0
    std::string revision;              // the artifact revision open in the front end
    friend bool operator==(const Analyze&, const Analyze&) = default;
  };
  // One page of an analysis result.
  struct Result {
    std::string analysis_id;
    std::optional<std::uint64_t> offset;  // in items, from 0
    std::optional<std::uint64_t> limit;   // most items wanted; the page may be shorter
    friend bool operator==(const Result&, const Result&) = default;
  };
  // A seed draft from chosen candidates.
  struct SeedPrepare {
    std::optional<WordLayoutMode> mode;
    std::string analysis_id;
    std::vector<std::string> candidate_ids;
    friend bool operator==(const SeedPrepare&, const SeedPrepare&) = default;
  };
  struct SeedConfirm {
    std::string draft_id;
    std::uint64_t draft_revision = 0;  // as read; must still match
    friend bool operator==(const SeedConfirm&, const SeedConfirm&) = default;
  };
  struct FindSimilar {
    std::string analysis_id;
    std::string seed_id;
    std::uint64_t seed_revision = 0;
    friend bool operator==(const FindSimilar&, const FindSimilar&) = default;
  };
  // One page of a similarity search result; paging never crosses searches.
  struct SimilarResult {
    std::string search_id;
    std::optional<std::uint64_t> offset;
    std::optional<std::uint64_t> limit;
    friend bool operator==(const SimilarResult&, const SimilarResult&) = default;
  };
  // The candidates later removal plans must avoid.
  struct Keeps {
    std::string analysis_id;
    std::vector<std::string> candidate_ids;
    std::uint64_t protection_revision = 0;                          // the kept set as read
    std::optional<std::vector<std::string>> managed_candidate_ids;  // [] differs from absent
    friend bool operator==(const Keeps&, const Keeps&) = default;
  };
  struct SelectionConfirm {
    std::string analysis_id;
    std::vector<std::string> candidate_ids;
    std::uint64_t protection_revision = 0;
    std::optional<std::string> search_id;  // the search the selection came from, if any
    friend bool operator==(const SelectionConfirm&, const SelectionConfirm&) = default;
  };
  struct DiscardRemoval {
    std::string preview_id;
    friend bool operator==(const DiscardRemoval&, const DiscardRemoval&) = default;
  };
  struct PrepareRemoval {
    std::string selection_id;
    friend bool operator==(const PrepareRemoval&, const PrepareRemoval&) = default;
  };
  struct Remove {
    std::string selection_id;
    friend bool operator==(const Remove&, const Remove&) = default;
  };
  struct Commit {
    std::string preview_id;
    std::string confirmation_token;  // bound to the preview; never logged
    friend bool operator==(const Commit&, const Commit&) = default;
  };

  std::variant<Cancel, Analyze, Result, SeedPrepare, SeedConfirm, FindSimilar, SimilarResult, Keeps,
               SelectionConfirm, DiscardRemoval, PrepareRemoval, Remove, Commit>
      action;

  friend bool operator==(const WatermarkRequest&, const WatermarkRequest&) = default;
};

// The request as the route body is made from it: an object holding "action" with the tag and the
// variant's fields, keys in byte order.
base::JsonValue encode_watermark_request_value(const WatermarkRequest& request);

// The argument codec of `editor_watermark_command`; the reading is compiled once, in the types
// library.
struct WatermarkRequestCodec {
  using value_type = WatermarkRequest;
  [[nodiscard]] static base::JsonResult<WatermarkRequest> from_value(const base::JsonValue& value);
};

}  // namespace wendle::types

namespace wendle::base {

// clang-format off
template <>
struct JsonRecord<types::WatermarkRequest::Cancel> {
  using R = types::WatermarkRequest::Cancel;
  static constexpr auto spec = record<R>("variant WatermarkRequest::Cancel", UnknownKeys::reject);
};

template <>
struct JsonRecord<types::WatermarkRequest::Analyze> {
  using R = types::WatermarkRequest::Analyze;
  static constexpr auto spec = record<R>("variant WatermarkRequest::Analyze", UnknownKeys::reject,
      required("pages", &R::pages),
      required("revision", &R::revision));
};

template <>
struct JsonRecord<types::WatermarkRequest::Result> {
  using R = types::WatermarkRequest::Result;
  static constexpr auto spec = record<R>("variant WatermarkRequest::Result", UnknownKeys::reject,
      required("analysisId", &R::analysis_id),
      optional("offset", &R::offset, WhenAbsent::omit),
      optional("limit", &R::limit, WhenAbsent::omit));
};

// An array that ends before `mode` leaves it absent, so ["seed-prepare"] names `analysisId`.
template <>
struct JsonRecord<types::WatermarkRequest::SeedPrepare> {
  using R = types::WatermarkRequest::SeedPrepare;
  static constexpr auto spec = record<R>("variant WatermarkRequest::SeedPrepare", UnknownKeys::reject,
      absent_at_array_end(optional<types::SeedModeCodec>("mode", &R::mode, WhenAbsent::omit)),
      required("analysisId", &R::analysis_id),
      required("candidateIds", &R::candidate_ids));
};

template <>
struct JsonRecord<types::WatermarkRequest::SeedConfirm> {
  using R = types::WatermarkRequest::SeedConfirm;
  static constexpr auto spec = record<R>("variant WatermarkRequest::SeedConfirm", UnknownKeys::reject,
      required("draftId", &R::draft_id),
      required("draftRevision", &R::draft_revision));
};

template <>
struct JsonRecord<types::WatermarkRequest::FindSimilar> {
  using R = types::WatermarkRequest::FindSimilar;
  static constexpr auto spec = record<R>("variant WatermarkRequest::FindSimilar", UnknownKeys::reject,
      required("analysisId", &R::analysis_id),
      required("seedId", &R::seed_id),
      required("seedRevision", &R::seed_revision));
};

template <>
struct JsonRecord<types::WatermarkRequest::SimilarResult> {
  using R = types::WatermarkRequest::SimilarResult;
  static constexpr auto spec = record<R>("variant WatermarkRequest::SimilarResult", UnknownKeys::reject,
      required("searchId", &R::search_id),
      optional("offset", &R::offset, WhenAbsent::omit),
      optional("limit", &R::limit, WhenAbsent::omit));
};

template <>
struct JsonRecord<types::WatermarkRequest::Keeps> {
  using R = types::WatermarkRequest::Keeps;
  static constexpr auto spec = record<R>("variant WatermarkRequest::Keeps", UnknownKeys::reject,
      required("analysisId", &R::analysis_id),
      required("candidateIds", &R::candidate_ids),
      required("protectionRevision", &R::protection_revision),
      optional("managedCandidateIds", &R::managed_candidate_ids, WhenAbsent::omit));
};

template <>
struct JsonRecord<types::WatermarkRequest::SelectionConfirm> {
  using R = types::WatermarkRequest::SelectionConfirm;
  static constexpr auto spec = record<R>("variant WatermarkRequest::SelectionConfirm", UnknownKeys::reject,
      required("analysisId", &R::analysis_id),
      required("candidateIds", &R::candidate_ids),
      required("protectionRevision", &R::protection_revision),
      optional("searchId", &R::search_id, WhenAbsent::omit));
};

template <>
struct JsonRecord<types::WatermarkRequest::DiscardRemoval> {
  using R = types::WatermarkRequest::DiscardRemoval;
  static constexpr auto spec = record<R>("variant WatermarkRequest::DiscardRemoval", UnknownKeys::reject,
      required("previewId", &R::preview_id));
};

template <>
struct JsonRecord<types::WatermarkRequest::PrepareRemoval> {
  using R = types::WatermarkRequest::PrepareRemoval;
  static constexpr auto spec = record<R>("variant WatermarkRequest::PrepareRemoval", UnknownKeys::reject,
      required("selectionId", &R::selection_id));
};

template <>
struct JsonRecord<types::WatermarkRequest::Remove> {
  using R = types::WatermarkRequest::Remove;
  static constexpr auto spec = record<R>("variant WatermarkRequest::Remove", UnknownKeys::reject,
      required("selectionId", &R::selection_id));
};

template <>
struct JsonRecord<types::WatermarkRequest::Commit> {
  using R = types::WatermarkRequest::Commit;
  static constexpr auto spec = record<R>("variant WatermarkRequest::Commit", UnknownKeys::reject,
      required("previewId", &R::preview_id),
      required("confirmationToken", &R::confirmation_token));
};

template <>
struct JsonTaggedRecord<types::WatermarkRequest> {
  using R = types::WatermarkRequest;
  static constexpr auto spec = tagged<R>("WatermarkRequest", "action", &R::action,
      tag_row<R::Cancel>("cancel"),
      tag_row<R::Analyze>("analyze"),
      tag_row<R::Result>("result"),
      tag_row<R::SeedPrepare>("seed-prepare"),
      tag_row<R::SeedConfirm>("seed-confirm"),
      tag_row<R::FindSimilar>("find-similar"),
      tag_row<R::SimilarResult>("similar-result"),
      tag_row<R::Keeps>("keeps"),
      tag_row<R::SelectionConfirm>("selection-confirm"),
      tag_row<R::DiscardRemoval>("discard-removal"),
      tag_row<R::PrepareRemoval>("prepare-removal"),
      tag_row<R::Remove>("remove"),
      tag_row<R::Commit>("commit"));
};
// clang-format on

}  // namespace wendle::base
