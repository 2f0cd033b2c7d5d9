// The operations on the record, compiled once here.
#include "types/drag_layers_request.hpp"

template struct wendle::types::RecordIo<wendle::types::DragLayersRequest>;
