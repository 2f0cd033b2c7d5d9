// The operations on the record, compiled once here.
#include "types/stamp_library_request.hpp"

template struct wendle::types::RecordIo<wendle::types::StampLibraryRequest>;
