// The operations on the record, compiled once here.
#include "types/text_commit_request.hpp"

template struct wendle::types::RecordIo<wendle::types::TextCommitRequest>;
