// The requests of the metered model service's commands, as the front end sends them: a fee
// budget to open, a recharge order to prepare, a watermark-AI plan to prepare, one metered call to
// send and one call to grant to the sidecar's agent. Each is an object with exactly its keys (an
// unknown key is refused) or an array of its members in declaration order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json_record.hpp"
#include "types/record_io.hpp"

namespace wendle::types {

// A server-side spending limit for one task, bound to the model offer the user saw.
struct FeeAuthorization {
  std::string budget_id;  // chosen by the front end
  std::int64_t config_id = 0;
  std::int64_t version = 0;
  std::int64_t pricing_version = 0;
  std::int64_t limit_amount = 0;  // micro-yuan
  bool confirmed = false;         // the user confirmed the limit
  friend bool operator==(const FeeAuthorization&, const FeeAuthorization&) = default;
};

// Credit to buy with a payment QR code; the order id is the client's, reused by a retry.
struct RechargePreparation {
  std::string order_id;
  std::int64_t amount = 0;  // micro-yuan
  bool confirmed = false;
  friend bool operator==(const RechargePreparation&, const RechargePreparation&) = default;
};

// What the sidecar freezes into a plan for one watermark analysis.
struct AiPreparation {
  std::string analysis_id;
  std::int64_t config_id = 0;
  std::int64_t version = 0;
  std::int64_t pricing_version = 0;
  std::vector<std::uint64_t> pages;  // 0-based
  std::string mode;
  std::string goal;
  std::string keep_requirements;
  std::uint64_t round_id = 0;
  friend bool operator==(const AiPreparation&, const AiPreparation&) = default;
};

// One metered model call for a prepared plan within a fee budget.
struct AiSend {
  std::string plan_id;
  std::string budget_id;
  bool confirmed = false;
  friend bool operator==(const AiSend&, const AiSend&) = default;
};

// The grant of one metered call of a plan to the sidecar's agent.
struct GrantRequest {
  std::string grant_id;  // chosen by the front end
  std::string plan_id;
  std::string budget_id;
  bool confirmed = false;
  friend bool operator==(const GrantRequest&, const GrantRequest&) = default;
};

}  // namespace wendle::types

namespace wendle::base {

// clang-format off
template <>
struct JsonRecord<types::FeeAuthorization> {
  using R = types::FeeAuthorization;
  static constexpr auto spec = record<R>("FeeAuthorization", UnknownKeys::reject,
      required("budgetId", &R::budget_id),
      required("configId", &R::config_id),
      required("version", &R::version),
      required("pricingVersion", &R::pricing_version),
      required("limitAmount", &R::limit_amount),
      required("confirmed", &R::confirmed));
};

template <>
struct JsonRecord<types::RechargePreparation> {
  using R = types::RechargePreparation;
  static constexpr auto spec = record<R>("RechargePreparation", UnknownKeys::reject,
      required("orderId", &R::order_id),
      required("amount", &R::amount),
      required("confirmed", &R::confirmed));
};

template <>
struct JsonRecord<types::AiPreparation> {
  using R = types::AiPreparation;
  static constexpr auto spec = record<R>("AiPreparation", UnknownKeys::reject,
      required("analysisId", &R::analysis_id),
      required("configId", &R::config_id),
      required("version", &R::version),
      required("pricingVersion", &R::pricing_version),
      required("pages", &R::pages),
      required("mode", &R::mode),
      required("goal", &R::goal),
      required("keepRequirements", &R::keep_requirements),
      required("roundId", &R::round_id));
};

template <>
struct JsonRecord<types::AiSend> {
  using R = types::AiSend;
  static constexpr auto spec = record<R>("AiSend", UnknownKeys::reject,
      required("planId", &R::plan_id),
      required("budgetId", &R::budget_id),
      required("confirmed", &R::confirmed));
};

template <>
struct JsonRecord<types::GrantRequest> {
  using R = types::GrantRequest;
  static constexpr auto spec = record<R>("GrantRequest", UnknownKeys::reject,
      required("grantId", &R::grant_id),
      required("planId", &R::plan_id),
      required("budgetId", &R::budget_id),
      required("confirmed", &R::confirmed));
};
// clang-format on

}  // namespace wendle::base

extern template struct wendle::types::RecordIo<wendle::types::FeeAuthorization>;
extern template struct wendle::types::RecordIo<wendle::types::RechargePreparation>;
extern template struct wendle::types::RecordIo<wendle::types::AiPreparation>;
extern template struct wendle::types::RecordIo<wendle::types::AiSend>;
extern template struct wendle::types::RecordIo<wendle::types::GrantRequest>;
