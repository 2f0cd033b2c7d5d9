// SVG path data as the icon catalogue writes its drawings: absolute "M", "L", "C" and "Z"
// commands, numbers separated by spaces or commas, each command letter written out.
#pragma once

#include <string_view>

#include "kelvor/sidecar/v2/models.pb.h"

namespace wendle::standin {

// Appends the segments of `path_data` to `segments`, every coordinate divided by `box`, so that
// the drawing is measured in icon box units. Returns false when the data holds anything but those
// four commands with their numbers of coordinates.
bool append_path_segments(std::string_view path_data, double box,
                          kelvor::sidecar::v2::DtoIconifyComponentSegmentsList& segments);

}  // namespace wendle::standin
