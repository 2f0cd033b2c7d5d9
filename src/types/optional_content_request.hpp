// The layer panel's request: a change of the temporary layer visibility (a view change, which
// commits nothing) or the preview of a structural layer change, committed later like any other
// preview. One record is the union of the fields of both protocol messages; the front end fills
// only the fields of the command it calls.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json_record.hpp"
#include "types/record_io.hpp"

namespace wendle::types {

// Which fields suit which command, the allowed actions and delete modes and the range of `page`
// are checked when the route converts the body into the protocol message, and by the sidecar.
struct OptionalContentRequest {
  std::string expected_revision;  // the artifact revision the change is based on
  std::optional<std::string> expected_view_revision;  // the version of the visibility state
  std::optional<std::string> action;                  // the structural change
  std::optional<std::string> layer_id;
  std::optional<std::string> config_id;  // "default" names the document's default configuration
  std::optional<std::string> name;       // a layer's display name, not an identifier
  std::optional<std::map<std::string, bool>> states;   // per layer id: on or off; byte order
  std::optional<std::vector<std::string>> target_ids;  // objects of the current snapshot
  std::optional<std::vector<std::string>> order;       // the complete new layer order
  std::optional<std::string> delete_mode;
  std::optional<bool> reset;  // restart the view from the configuration; touches no document
  std::optional<std::uint64_t> page;  // the page on view, from 0

  friend bool operator==(const OptionalContentRequest&, const OptionalContentRequest&) = default;
};

}  // namespace wendle::types

// Fields that are none are left out; `states` is written with its keys in byte order.
template <>
struct wendle::base::JsonRecord<wendle::types::OptionalContentRequest> {
  using R = wendle::types::OptionalContentRequest;
  static constexpr auto kOmit = WhenAbsent::omit;
  // clang-format off
  static constexpr auto spec = record<R>("OptionalContentRequest", UnknownKeys::reject,
      required("expectedRevision", &R::expected_revision),
      optional("expectedViewRevision", &R::expected_view_revision, kOmit),
      optional("action", &R::action, kOmit),
      optional("layerId", &R::layer_id, kOmit),
      optional("configId", &R::config_id, kOmit),
      optional("name", &R::name, kOmit),
      optional("states", &R::states, kOmit),
      optional("targetIds", &R::target_ids, kOmit),
      optional("order", &R::order, kOmit),
      optional("deleteMode", &R::delete_mode, kOmit),
      optional("reset", &R::reset, kOmit),
      optional<SizeCodec>("page", &R::page, kOmit));
  // clang-format on
};

extern template struct wendle::types::RecordIo<wendle::types::OptionalContentRequest>;
