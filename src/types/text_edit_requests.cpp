// The operations on the records, compiled once here; the edit operation's reading and writing,
// which two of them share, with them.
#include "types/text_edit_requests.hpp"

template struct wendle::types::RecordIo<wendle::types::TextPreflightRequest>;
template struct wendle::types::RecordIo<wendle::types::TextPreviewRequest>;
template struct wendle::types::RecordIo<wendle::types::SourceTextCheckRequest>;
