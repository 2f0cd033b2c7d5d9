/*
 * Decides whether a finished agent reply has the shape and the consistent numbers that the program
 * accepts; the public checks answer only yes or no. check_agent_final_reply matches the run and
 * the status, then goes by kind to a plain answer, an extract result or a list of candidates, and
 * the last two go on to their page lists. Absent members read as null through member(), so a
 * required field that is missing fails its type test without a separate lookup.
 */
#include "services/agent/agent_answer_checks.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/hex.hpp"
#include "base/utf8.hpp"

namespace wendle::services::agent {
namespace {

constexpr std::size_t kMaxCandidates = 100;
constexpr std::size_t kMaxCandidatePages = 300;
constexpr std::size_t kMaxSelectedPages = 20;
constexpr std::uint64_t kMaxExpiresInSeconds = 600;

// Lives as long as the program, so the reference that member() returns for something missing stays
// valid.
const base::JsonValue kNull;

// The member, or null when it is absent (or the value is no object).
const base::JsonValue& member(const base::JsonValue& object, std::string_view key) {
  if (!object.is_object()) return kNull;
  const auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

std::optional<std::uint64_t> unsigned_integer(const base::JsonValue& value) {
  // A parsed 3 passes, while 3.0, -3 and "3" do not.
  if (!value.is_number_unsigned()) return std::nullopt;
  return value.get<std::uint64_t>();
}

bool is_unsigned(const base::JsonValue& value, std::uint64_t expected) {
  // An empty optional equals no number, so a missing or non-integer value gives false.
  return unsigned_integer(value) == expected;
}

bool unsigned_within(const base::JsonValue& value, std::uint64_t low, std::uint64_t high) {
  const auto number = unsigned_integer(value);
  return number && *number >= low && *number <= high;
}

bool non_empty_string(const base::JsonValue& value) {
  return value.is_string() && !value.get_ref<const std::string&>().empty();
}

bool not_blank_string(const base::JsonValue& value) {
  return value.is_string() &&
         !base::trim_unicode_whitespace(value.get_ref<const std::string&>()).empty();
}

bool string_is(const base::JsonValue& value, std::string_view expected) {
  return value.is_string() && value.get_ref<const std::string&>() == expected;
}

bool is_digest(const base::JsonValue& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return base::is_lower_sha256_hex(text);
}

// Equal as JSON values: the same kind and the same content (1 and 1.0 differ).
bool same_json(const base::JsonValue& a, const base::JsonValue& b) {
  // Two absent members are both null and so count as equal, which is why check_candidate also asks
  // for a non-empty artifactRevisionId.
  return a.type() == b.type() && a == b;
}

bool absent_or_null(const base::JsonValue& value) { return value.is_null(); }

bool all_positive_integers(const base::JsonValue& value) {
  // An empty array passes, so an answer that lists no read pages is accepted.
  return value.is_array() && std::ranges::all_of(value, [](const base::JsonValue& element) {
           return unsigned_within(element, 1, std::numeric_limits<std::uint64_t>::max());
         });
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  // Written as a subtraction so that the test itself cannot overflow. With a = max - 5 and b = 10,
  // 10 > 5 gives max, where a plain sum would wrap round to 4 and slip under the size limit.
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

// total_bytes is the running sum up to and including this candidate, so the size limit holds for
// the whole reply and not for each file alone. Unlike an extract result, a candidate may also have
// passed its verification with a warning.
bool check_candidate(const base::JsonValue& candidate, const base::JsonValue& reply,
                     std::uint64_t total_bytes) {
  const base::JsonValue& pages = member(candidate, "pageSources");
  const base::JsonValue& verification = member(candidate, "verificationStatus");
  return pages.is_array() && !pages.empty() && pages.size() <= kMaxCandidatePages &&
         is_unsigned(member(candidate, "pageCount"), pages.size()) &&
         unsigned_within(member(candidate, "fileSize"), 1,
                         std::numeric_limits<std::uint64_t>::max()) &&
         total_bytes <= kMaxCandidateBytes && is_unsigned(member(candidate, "schemaVersion"), 3) &&
         same_json(member(candidate, "requestId"), member(reply, "requestId")) &&
         non_empty_string(member(candidate, "artifactRevisionId")) &&
         same_json(member(candidate, "artifactRevisionId"), member(reply, "artifactRevisionId")) &&
         not_blank_string(member(candidate, "title")) &&
         non_empty_string(member(candidate, "operation")) &&
         (string_is(verification, "pass") || string_is(verification, "pass_with_warning")) &&
         string_is(member(candidate, "candidateStatus"), "ready") &&
         string_is(member(candidate, "exportStatus"), "not_exported") &&
         unsigned_within(member(candidate, "expiresInSeconds"), 1, kMaxExpiresInSeconds) &&
         is_digest(member(candidate, "sha256")) && check_agent_candidate_pages(pages);
}

}  // namespace

bool check_agent_final_reply(const base::JsonValue& reply, std::string_view run_id) {
  // Ties the reply to the run that asked, so that the answer of another run is not accepted for
  // it.
  if (!string_is(member(reply, "requestId"), run_id)) return false;
  if (!string_is(member(reply, "status"), "completed")) return false;
  const base::JsonValue& kind = member(reply, "kind");
  if (string_is(kind, "answer")) {
    return not_blank_string(member(reply, "answer")) &&
           all_positive_integers(member(reply, "readPages"));
  }
  if (string_is(kind, "extract")) return check_agent_extract_result(reply);
  if (string_is(kind, "task")) return check_agent_extract_candidates(reply);
  // An unknown or missing kind is refused.
  return false;
}

bool check_agent_extract_candidates(const base::JsonValue& reply) {
  const base::JsonValue& candidates = member(reply, "candidates");
  if (!candidates.is_array() || !is_unsigned(member(reply, "schemaVersion"), 5)) return false;
  if (candidates.empty() || candidates.size() > kMaxCandidates) return false;
  // The views point into the strings of the reply, which outlives this set.
  std::set<std::string_view> output_ids;
  std::uint64_t total_bytes = 0;
  for (const base::JsonValue& candidate : candidates) {
    // A missing or malformed size counts as 0 here, but check_candidate refuses that candidate
    // just below.
    total_bytes =
        saturating_add(total_bytes, unsigned_integer(member(candidate, "fileSize")).value_or(0));
    const base::JsonValue& output_id = member(candidate, "outputId");
    // insert reports false for an ID already seen, so duplicates fail. The string test must come
    // first, as get_ref needs a string.
    if (!non_empty_string(output_id) ||
        !output_ids.insert(output_id.get_ref<const std::string&>()).second) {
      return false;
    }
    if (!check_candidate(candidate, reply, total_bytes)) return false;
  }
  return true;
}

bool check_agent_extract_result(const base::JsonValue& reply) {
  const base::JsonValue& selected = member(reply, "selectedPages");
  const base::JsonValue& sources = member(reply, "pageSources");
  if (!selected.is_array() || !sources.is_array()) return false;
  std::vector<std::uint64_t> pages;
  pages.reserve(selected.size());
  for (const base::JsonValue& page : selected) {
    const auto number = unsigned_integer(page);
    if (!number) return false;
    pages.push_back(*number);
  }
  // The sorted set shows duplicates by its size, a page 0 by its first element, and startPage and
  // endPage by its two ends. Selected pages 7, 3, 5 need startPage 3, endPage 7 and pageCount 3;
  // they need not be ascending.
  const std::set<std::uint64_t> distinct(pages.begin(), pages.end());
  // The test for no pages must stand before the one that reads *distinct.begin(), which an empty
  // set does not have.
  if (pages.empty() || pages.size() > kMaxSelectedPages || distinct.size() != pages.size() ||
      *distinct.begin() == 0) {
    return false;
  }
  return is_unsigned(member(reply, "schemaVersion"), 4) &&
         is_unsigned(member(reply, "candidateSchemaVersion"), 2) &&
         string_is(member(reply, "verificationStatus"), "pass") &&
         string_is(member(reply, "candidateStatus"), "ready") &&
         string_is(member(reply, "exportStatus"), "not_exported") &&
         non_empty_string(member(reply, "outputId")) &&
         non_empty_string(member(reply, "artifactRevisionId")) &&
         is_digest(member(reply, "sha256")) &&
         unsigned_within(member(reply, "fileSize"), 1, kMaxCandidateBytes) &&
         is_unsigned(member(reply, "pageCount"), pages.size()) &&
         is_unsigned(member(reply, "startPage"), *distinct.begin()) &&
         is_unsigned(member(reply, "endPage"), *distinct.rbegin()) &&
         sources.size() == pages.size() && check_agent_candidate_sources(sources, pages, reply);
}

bool check_agent_candidate_pages(const base::JsonValue& page_sources) {
  if (!page_sources.is_array()) return false;
  std::uint64_t previous = 0;
  for (const base::JsonValue& entry : page_sources) {
    // Output pages must run 1, 2, 3 and so on in array order, without a gap or a repeat.
    if (!is_unsigned(member(entry, "outputPage"), previous + 1)) return false;
    ++previous;
    const base::JsonValue& modified = member(entry, "modified");
    // Checked for both kinds of page, and needed before get<bool>() below.
    if (!modified.is_boolean()) return false;
    const base::JsonValue& document = member(entry, "documentId");
    const base::JsonValue& revision = member(entry, "artifactRevisionId");
    // A page taken from a document names its source page, document and revision. A page without a
    // source names none of the three and must be marked as modified.
    if (!member(entry, "sourcePage").is_null()) {
      if (!unsigned_within(member(entry, "sourcePage"), 1,
                           std::numeric_limits<std::uint64_t>::max()) ||
          !non_empty_string(document) || !non_empty_string(revision)) {
        return false;
      }
    } else if (!absent_or_null(document) || !absent_or_null(revision) || !modified.get<bool>()) {
      return false;
    }
  }
  return true;
}

bool check_agent_candidate_sources(const base::JsonValue& page_sources,
                                   std::span<const std::uint64_t> selected_pages,
                                   const base::JsonValue& reply) {
  // The equal sizes keep selected_pages[index++] within range in the loop.
  if (!page_sources.is_array() || page_sources.size() != selected_pages.size()) return false;
  std::uint64_t previous = 0;
  std::size_t index = 0;
  for (const base::JsonValue& entry : page_sources) {
    if (!is_unsigned(member(entry, "outputPage"), previous + 1)) return false;
    ++previous;
    // Sources follow the selection in its given order: with selected pages 7, 3, output page 1
    // must come from page 7 and output page 2 from page 3.
    if (!is_unsigned(member(entry, "sourcePage"), selected_pages[index++])) return false;
    if (!non_empty_string(member(entry, "documentId"))) return false;
    // Each page must come from the one revision that the reply names.
    if (!same_json(member(entry, "artifactRevisionId"), member(reply, "artifactRevisionId")))
      return false;
  }
  return true;
}

}  // namespace wendle::services::agent
