// The operations on the records, compiled once here.
#include "types/page_edit_requests.hpp"

template struct wendle::types::RecordIo<wendle::types::PageMutationRequest>;
template struct wendle::types::RecordIo<wendle::types::PageHistoryRequest>;
template struct wendle::types::RecordIo<wendle::types::DeletePreviewRequest>;
