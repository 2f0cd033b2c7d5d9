// The operations on the record, compiled once here.
#include "types/optional_content_request.hpp"

template struct wendle::types::RecordIo<wendle::types::OptionalContentRequest>;
