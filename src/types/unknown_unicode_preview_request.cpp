// The operations on the record, compiled once here.
#include "types/unknown_unicode_preview_request.hpp"

template struct wendle::types::RecordIo<wendle::types::UnknownUnicodePreviewRequest>;
