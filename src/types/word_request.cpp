// The operations on the record, compiled once here.
#include "types/word_request.hpp"

template struct wendle::types::RecordIo<wendle::types::WordRequest>;
