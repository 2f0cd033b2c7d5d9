// The operations on the records, compiled once here.
#include "types/page_output_requests.hpp"

template struct wendle::types::RecordIo<wendle::types::PageOutputRequest>;
template struct wendle::types::RecordIo<wendle::types::EditorMergeOutputRequest>;
