// The stand-in engine reads the text of pages whose content uses the content syntax's less common
// forms as qpdf's parser reads it: strings with escapes and hexadecimal strings with spaces, TJ
// arrays, marked content with dictionaries, comments; and the content its own reader leaves to
// qpdf (an inline image, a name with a # escape, a comment at the very end, a brace qpdf reads as
// null) reads all the same, the text drawn before and after it too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/standin/real_pdf_session.hpp"
#include "tests/standin/real_pdfs.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace pb = kelvor::sidecar::v2;

struct SyntaxCase {
  const char* name;
  const char* content;
  // The page's units' texts, in order.
  std::vector<std::string> units;
};

const SyntaxCase kCases[] = {
    {"escapes",
     "BT /F1 12 Tf 72 720 Td (\\(Paren\\) back\\\\slash \\101\\102C) Tj ET",
     {"(Paren) back\\slash ABC"}},
    {"hex and TJ",
     "BT /F1 12 Tf 72 720 Td [<48 65 6C6C 6F> -250 (wor) 10 (ld)] TJ ET",
     {"Hello world"}},
    {"marked content and comments",
     "% the page\n/Span <</Lang (en) /MCID 0 /Nested [1 2 <</A [/B]>>]>> BDC BT /F1 12 Tf "
     "72 720 Td % a comment\n(Marked words) Tj ET EMC",
     {"Marked words"}},
    {"inline image",
     "BT /F1 12 Tf 72 720 Td (Before) Tj ET q 20 0 0 20 72 600 cm BI /W 2 /H 1 "
     "/CS /G /BPC 8 ID \x80\x10 EI Q BT /F1 12 Tf 72 560 Td (After) Tj ET",
     {"Before", "After"}},
    {"hash name", "BT /F#31 12 Tf 72 720 Td (Hash name) Tj ET", {"Hash name"}},
    {"comment at the end", "BT /F1 12 Tf 72 720 Td (Last line) Tj ET % end", {"Last line"}},
    {"brace", "BT /F1 12 Tf 72 720 Td (Braced) Tj ET { }", {"Braced"}},
};

class StandInContentSyntax : public test_support::RealPdfSessionTest {};

TEST_F(StandInContentSyntax, PagesReadAsQpdfReadsTheirContent) {
  for (const SyntaxCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto path = standin_test::written_pdf(
        dir_.path(), std::string("syntax-") + std::to_string(&c - kCases),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        c.content);
    SessionSummary session;
    ASSERT_TRUE(open(path, session).ok());
    const pb::DtoEditorPagePayload payload = page(session, 0);
    std::vector<std::string> texts;
    for (const auto& unit : payload.editable_text_units().items()) {
      texts.push_back(unit.text());
    }
    EXPECT_EQ(texts, c.units);
  }
}

}  // namespace
}  // namespace wendle::editor::sidecar
