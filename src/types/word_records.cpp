// The readers and writers of the Word conversion's reply and result records, compiled once here.
#include "types/word_export_result.hpp"
#include "types/word_style.hpp"
#include "types/word_task.hpp"

namespace wendle::types {

base::JsonResult<WordTask> parse_word_task(std::string_view text) {
  return base::decode_from_text<WordTask>(text);
}

base::JsonResult<WordStyle> parse_word_style(std::string_view text) {
  return base::decode_from_text<WordStyle>(text);
}

}  // namespace wendle::types

// Every key written; the task's absent reason code and quality report as null.
template std::string wendle::base::encode_to_text(const wendle::types::WordTask&);
template std::string wendle::base::encode_to_text(const wendle::types::WordStyle&);
template std::string wendle::base::encode_to_text(const wendle::types::WordExportResult&);
