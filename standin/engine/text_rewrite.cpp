#include "standin/engine/text_rewrite.hpp"

#include <cstdio>
#include <exception>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace wendle::standin {
namespace {

using Token = QPDFTokenizer::Token;

// Passes the content through token by token, holding each operator's operands until the operator
// arrives, and replaces the string operands of the target object's show operators.
class ShowStringFilter final : public QPDFObjectHandle::TokenFilter {
 public:
  explicit ShowStringFilter(const TextObjectRewrite& rewrite) : rewrite_(rewrite) {}

  void handleToken(const Token& token) override {
    if (token.getType() != QPDFTokenizer::tt_word) {
      pending_.push_back(token);
      return;
    }
    const std::string& op = token.getValue();
    if (op == "BT") in_target_ = text_objects_++ == rewrite_.text_object;
    const bool show = op == "Tj" || op == "'" || op == "\"" || op == "TJ";
    std::optional<Token> written_op;
    if (in_target_ && show) {
      const std::size_t index = shows_++;
      if (index < rewrite_.shows.size() && rewrite_.shows[index]) {
        const ShowText& text = *rewrite_.shows[index];
        if (text.strings.size() <= 1 || op == "\"") {
          replace_operand(op == "TJ", text.strings.empty() ? std::string() : text.strings.front());
        } else {
          replace_with_array(op, text);
          written_op = Token(QPDFTokenizer::tt_word, "TJ");
        }
      }
    }
    flush();
    writeToken(written_op ? *written_op : token);
    if (op == "ET") in_target_ = false;
  }

  void handleEOF() override { flush(); }

 private:
  // Replaces the last string operand, or for TJ the array, by one string of `codes`.
  void replace_operand(bool array, const std::string& codes) {
    const Token replacement(QPDFTokenizer::tt_string, codes);
    if (!array) {
      for (auto at = pending_.rbegin(); at != pending_.rend(); ++at) {
        if (at->getType() == QPDFTokenizer::tt_string) {
          *at = replacement;
          return;
        }
      }
      return;
    }
    std::size_t open = pending_.size();
    std::size_t close = pending_.size();
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      if (pending_[i].getType() == QPDFTokenizer::tt_array_open && open == pending_.size())
        open = i;
      if (pending_[i].getType() == QPDFTokenizer::tt_array_close) close = i;
    }
    if (open >= close || close == pending_.size()) return;
    std::vector<Token> out(pending_.begin(), pending_.begin() + open + 1);
    out.push_back(replacement);
    out.insert(out.end(), pending_.begin() + close, pending_.end());
    pending_ = std::move(out);
  }

  // Replaces the operand (a string or an array) by an array of `text`'s strings and gaps; a '
  // first moves to the next line as it did.
  void replace_with_array(const std::string& op, const ShowText& text) {
    std::size_t start = pending_.size();
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      const auto type = pending_[i].getType();
      if (type == QPDFTokenizer::tt_string || type == QPDFTokenizer::tt_array_open) {
        start = i;
        break;
      }
    }
    if (start == pending_.size()) return;
    std::vector<Token> out(pending_.begin(), pending_.begin() + start);
    if (op == "'") {
      out.emplace_back(QPDFTokenizer::tt_word, "T*");
      out.emplace_back(QPDFTokenizer::tt_space, " ");
    }
    out.emplace_back(QPDFTokenizer::tt_array_open, "[");
    char gap[32];
    std::snprintf(gap, sizeof gap, "%.0f", -text.gap);
    for (std::size_t i = 0; i < text.strings.size(); ++i) {
      if (i > 0) out.emplace_back(QPDFTokenizer::tt_integer, gap);
      out.emplace_back(QPDFTokenizer::tt_string, text.strings[i]);
    }
    out.emplace_back(QPDFTokenizer::tt_array_close, "]");
    out.emplace_back(QPDFTokenizer::tt_space, " ");
    pending_ = std::move(out);
  }

  void flush() {
    for (const Token& token : pending_) writeToken(token);
    pending_.clear();
  }

  const TextObjectRewrite& rewrite_;
  std::vector<Token> pending_;
  std::size_t text_objects_ = 0;
  std::size_t shows_ = 0;
  bool in_target_ = false;
};

}  // namespace

std::optional<std::string> rewrite_text_object(std::string_view bytes,
                                               const TextObjectRewrite& rewrite) {
  // qpdf reports unreadable input by throwing; nothing of it leaves this function.
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    auto pages = pdf.getAllPages();
    if (rewrite.page >= pages.size()) return std::nullopt;
    QPDFPageObjectHelper page(pages[rewrite.page]);
    Pl_Buffer content("rewritten content");
    ShowStringFilter filter(rewrite);
    page.filterContents(&filter, &content);
    content.finish();
    auto buffer = content.getBufferSharedPointer();
    const std::string data(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, data));

    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setDeterministicID(true);
    writer.write();
    auto written = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(written->getBuffer()), written->getSize());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace wendle::standin
