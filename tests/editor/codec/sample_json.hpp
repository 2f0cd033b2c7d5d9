// A JSON payload that a schema type accepts, made from the type's descriptor and bridge options
// (not from the codec's plans): objects with their required members, tuples and lists filled, the
// first branch of unions, the first allowed literal where a field has literals.
#pragma once

#include <google/protobuf/descriptor.h>

#include <optional>

#include "base/json_value.hpp"

namespace wendle::editor::codec::testing {

// How much of an object to fill: its required members only, or (down to a few levels, to keep the
// payload finite) every member, one member per oneof.
enum class SampleFill { required, every };

// None for a type that no payload fits (a bytes field on the way, or nesting beyond the limit).
std::optional<base::JsonValue> sample_json(const google::protobuf::Descriptor& message,
                                           SampleFill fill = SampleFill::required);

}  // namespace wendle::editor::codec::testing
