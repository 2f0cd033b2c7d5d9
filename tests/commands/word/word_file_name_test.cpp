// The name the save dialog proposes for a produced Word file, out of what the engine suggests:
// a plain file name that stands in the chosen folder, ending in ".docx".
#include "commands/word/word_file_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace wendle::commands::test {
namespace {

using namespace std::string_view_literals;

TEST(WordFileName, OnlyThePlainNameOfTheSuggestionIsProposed) {
  constexpr std::string_view kDocument = "/home/user/合同/会议纪要.pdf";
  struct Case {
    std::string_view suggested;
    std::string_view proposed;
  };
  const Case cases[] = {
      {"会议纪要-第1页.docx", "会议纪要-第1页.docx"},
      {"Report.DOCX", "Report.DOCX"},
      {"report", "report.docx"},
      {"report.pdf", "report.pdf.docx"},
      {"../../x.docx", "x.docx"},
      {"/etc/cron.d/x.docx", "x.docx"},
      {"a/b\\c.docx", "c.docx"},
      {"C:\\Users\\x\\..\\报告.docx", "报告.docx"},
      {"..\\..\\x", "x.docx"},
      // Nothing that can stand as a name: the document's own name instead.
      {"", "会议纪要.docx"},
      {".", "会议纪要.docx"},
      {"..", "会议纪要.docx"},
      {"a/..", "会议纪要.docx"},
      {".docx", "会议纪要.docx"},
      {"/", "会议纪要.docx"},
      {"\\/\\//", "会议纪要.docx"},
      {"x.docx/", "会议纪要.docx"},
      {"a\nb.docx", "会议纪要.docx"},
      {"a\tb.docx", "会议纪要.docx"},
      {"a\x7f.docx", "会议纪要.docx"},
      {"a\xc2\x85.docx", "会议纪要.docx"},  // U+0085, a control character of C1
      {"a\0b.docx"sv, "会议纪要.docx"},
      {"\x1b[31mx.docx", "会议纪要.docx"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(word_file_name(c.suggested, kDocument), c.proposed) << c.suggested;
}

TEST(WordFileName, WithoutADocumentNameThatStandsTheNameIsDocument) {
  EXPECT_EQ(word_file_name("", ""), "document.docx");  // a blank document never saved
  EXPECT_EQ(word_file_name("..", "/tmp/a\nb.pdf"), "document.docx");
  EXPECT_EQ(word_file_name("/", "/tmp/..."), "document.docx");
  EXPECT_EQ(word_file_name("", "/tmp/a.b.pdf"), "a.b.docx");
  // A good suggestion does not need the document at all.
  EXPECT_EQ(word_file_name("x.docx", ""), "x.docx");
}

// The save dialog proposes the document's own name, as its tab shows it, over the engine's
// suggestion, and the suggestion only where the document has no name that stands.
TEST(WordFileName, TheDialogProposesTheDocumentsOwnName) {
  struct Case {
    std::string_view suggested;
    std::string_view document;
    std::string_view proposed;
  };
  const Case cases[] = {
      {"会议纪要-第1页.docx", "/home/user/合同/会议纪要.pdf", "会议纪要.docx"},
      {"engine.docx", "/tmp/Annual Report.v2.PDF", "Annual Report.v2.docx"},
      {"engine.docx", "", "engine.docx"},  // a blank document never saved
      {"engine.docx", "/tmp/a\nb.pdf", "engine.docx"},
      {"../x", "", "x.docx"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(proposed_word_name(c.suggested, c.document), c.proposed) << c.document;
}

}  // namespace
}  // namespace wendle::commands::test
