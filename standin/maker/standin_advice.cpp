/*
 * Parses the material without exceptions, walks its candidates in order and dumps a fixed judgment
 * for each usable one, so malformed input still yields a well-formed answer.
 */
#include "standin_advice.hpp"

#include <nlohmann/json.hpp>

namespace wendle::standin::maker {

std::string standin_advice(std::string_view body) {
  nlohmann::json reviews = nlohmann::json::array();
  const auto material = nlohmann::json::parse(body, nullptr, false);
  // Text that does not parse gives a discarded value, which is no object; the is_object test below
  // must therefore come before the iterator is used.
  const auto candidates = material.is_object() ? material.find("candidates") : material.end();
  if (material.is_object() && candidates != material.end() && candidates->is_array()) {
    for (const auto& candidate : *candidates) {
      const auto id = candidate.is_object() ? candidate.find("candidateId") : candidate.end();
      // An unusable candidate is skipped alone; the others still get their reviews.
      if (!candidate.is_object() || id == candidate.end() || !id->is_string()) continue;
      reviews.push_back({{"candidate_id", *id},
                         {"judgment", "watermark"},
                         {"supporting_evidence_ids", nlohmann::json::array()},
                         {"opposing_evidence_ids", nlohmann::json::array()},
                         {"reason", "与页面正文无关的重复标记"}});
    }
  }
  return nlohmann::json{{"reviews", std::move(reviews)}, {"discoveries", nlohmann::json::array()}}
      .dump();
}

}  // namespace wendle::standin::maker
