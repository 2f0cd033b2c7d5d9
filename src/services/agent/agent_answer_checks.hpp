// The checks of an agent run's final reply before it reaches the front end. Each is a predicate
// over the parsed reply: true lets the reply pass unchanged, false makes the chat fail with
// "agent_response_invalid"; none says which condition failed. An absent member counts as null and
// fails every condition that asks for a type; an "unsigned integer" is a JSON number written with
// digits only (5.0, 5e0, -0 and "5" are none).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/json_value.hpp"

namespace wendle::services::agent {

// The total of the candidates' files, and an extract's file, may not exceed 32 MiB.
inline constexpr std::uint64_t kMaxCandidateBytes = std::uint64_t{32} << 20;

// What every reply shares ("requestId" the run id, "status" "completed"), then by "kind":
// "answer" (a non-blank "answer" and "readPages" an array of unsigned integers from 1, empty
// allowed), "extract" (check_agent_extract_result) or "task" (check_agent_extract_candidates);
// any other kind fails.
bool check_agent_final_reply(const base::JsonValue& reply, std::string_view run_id);

// A reply of kind "task": 1 to 100 candidates of schema 3 under a reply of schema 5, each a ready,
// verified, unexported PDF with a distinct output id, 1 to 300 page entries, and its size counted
// into a total of at most 32 MiB.
bool check_agent_extract_candidates(const base::JsonValue& reply);

// A reply of kind "extract": 1 to 20 distinct selected pages (any order) and one page entry for
// each, in that order, under schemas 4 and 2, verified "pass" only.
bool check_agent_extract_result(const base::JsonValue& reply);

// The page entries of one candidate, numbered from output page 1 on: true when every entry passes.
// An entry with a "sourcePage" (not null) names its source page (from 1), document and revision;
// one without is a page the agent made ("modified" true, no document or revision).
bool check_agent_candidate_pages(const base::JsonValue& page_sources);

// The page entries of an extract against its selected pages, pairwise in order: true when every
// entry passes.
bool check_agent_candidate_sources(const base::JsonValue& page_sources,
                                   std::span<const std::uint64_t> selected_pages,
                                   const base::JsonValue& reply);

}  // namespace wendle::services::agent
