// The request for a drag projection: a page drawn as separate layer images, one per group of
// objects the user moves, so that they can be shown at their new place before any commit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json_record.hpp"
#include "types/record_io.hpp"

namespace wendle::types {

struct DragLayerGroup {
  std::string key;                      // the front end's name for the group's layer
  std::vector<std::string> target_ids;  // the targets that move together

  friend bool operator==(const DragLayerGroup&, const DragLayerGroup&) = default;
};

// The router takes `revision` as the request's expected revision.
struct DragLayersRequest {
  std::string revision;       // the artifact revision drawn from
  std::string view_revision;  // the layer-visibility view drawn from
  std::uint64_t page = 0;     // from 0
  double scale = 0;           // of the layer images
  std::vector<DragLayerGroup> groups;

  friend bool operator==(const DragLayersRequest&, const DragLayersRequest&) = default;
};

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::DragLayerGroup> {
  using R = wendle::types::DragLayerGroup;
  // clang-format off
  static constexpr auto spec = record<R>("DragLayerGroup", UnknownKeys::reject,
                                         required("key", &R::key),
                                         required("targetIds", &R::target_ids));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::DragLayersRequest> {
  using R = wendle::types::DragLayersRequest;
  // clang-format off
  static constexpr auto spec = record<R>("DragLayersRequest", UnknownKeys::reject,
                                         required("revision", &R::revision),
                                         required("viewRevision", &R::view_revision),
                                         required<SizeCodec>("page", &R::page),
                                         required("scale", &R::scale),
                                         required("groups", &R::groups));
  // clang-format on
};

extern template struct wendle::types::RecordIo<wendle::types::DragLayersRequest>;
