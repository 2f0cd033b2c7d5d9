#include "standin/engine/editing/text_rewrite.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <utility>
#include <vector>

#include "standin/engine/reading/written_pdf.hpp"

namespace wendle::standin {
namespace {

using Token = QPDFTokenizer::Token;

// Passes the content through token by token, holding each operator's operands until the operator
// arrives, and replaces the string operands of the target object's show operators. A marked-content
// sequence whose inline properties give an /ActualText (a word or logo drawn in glyphs that read as
// something else) is held until its EMC: when it holds a rewritten show, its /ActualText would
// still give readers the old text in place of the new glyphs, so the entry is left out.
class ShowStringFilter final : public QPDFObjectHandle::TokenFilter {
 public:
  // `font_names` are the resource names of the rewrite's font switches, in their order.
  ShowStringFilter(const TextObjectRewrite& rewrite, std::vector<std::string> font_names)
      : rewrite_(rewrite), font_names_(std::move(font_names)) {}

  void handleToken(const Token& token) override {
    if (token.getType() != QPDFTokenizer::tt_word) {
      pending_.push_back(token);
      return;
    }
    const std::string& op = token.getValue();
    if (op == "Tf") remember_font();
    if (op == "BMC" || op == "BDC") open_sequence(op == "BDC");
    if (op == "EMC") {
      flush();
      emit(token);
      close_sequence();
      return;
    }
    if (op == "BT") in_target_ = text_objects_++ == rewrite_.text_object;
    const bool show = op == "Tj" || op == "'" || op == "\"" || op == "TJ";
    const ShowText* text = nullptr;
    if (in_target_ && show) {
      const std::size_t index = shows_++;
      if (index < rewrite_.shows.size() && rewrite_.shows[index]) text = &*rewrite_.shows[index];
    }
    if (!text) {
      flush();
      emit(token);
      if (op == "ET") in_target_ = false;
      return;
    }
    for (Sequence& sequence : sequences_) sequence.rewritten = true;
    const ShowPiece none;
    const ShowPiece& first = text->pieces.empty() ? none : text->pieces.front();
    std::optional<Token> written_op;
    const bool leads = std::abs(text->lead) >= 0.5 && op != "\"";
    const bool trails = std::abs(text->trail) >= 0.5 && op != "\"" && text->pieces.size() == 1;
    if ((first.strings.size() <= 1 && !leads && !trails) || op == "\"") {
      replace_operand(op == "TJ", first.strings.empty() ? std::string() : first.strings.front());
    } else {
      replace_with_array(op, first.strings, text->gap, leads ? text->lead : 0,
                         trails ? text->trail : 0);
      written_op = Token(QPDFTokenizer::tt_word, "TJ");
    }
    if (text->narrowing) write_scaling(text->narrowing->percent);
    if (first.font) switch_font(*first.font);
    flush();
    emit(written_op ? *written_op : token);
    if (first.font) restore_font();
    for (std::size_t i = 1; i < text->pieces.size(); ++i) {
      const ShowPiece& piece = text->pieces[i];
      if (piece.font) switch_font(*piece.font);
      write_piece(piece, text->gap, i + 1 == text->pieces.size() ? text->trail : 0);
      if (piece.font) restore_font();
    }
    if (text->narrowing) write_scaling(text->narrowing->restored_percent);
  }

  void handleEOF() override {
    flush();
    sequences_.clear();
    release_held();
  }

 private:
  // An open marked-content sequence; `actual_text` the places in `held_` of its /ActualText key
  // and value, when its properties give one.
  struct Sequence {
    std::optional<std::pair<std::size_t, std::size_t>> actual_text;
    bool rewritten = false;
  };

  // At a BMC or BDC, before its operands are flushed.
  void open_sequence(bool with_properties) {
    Sequence& sequence = sequences_.emplace_back();
    if (!with_properties) return;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      if (pending_[i].getType() != QPDFTokenizer::tt_name ||
          pending_[i].getValue() != "/ActualText") {
        continue;
      }
      std::size_t value = i + 1;
      while (value < pending_.size() && pending_[value].getType() == QPDFTokenizer::tt_space)
        ++value;
      if (value < pending_.size() && pending_[value].getType() == QPDFTokenizer::tt_string) {
        sequence.actual_text = std::pair{held_.size() + i, held_.size() + value};
        ++holding_;
      }
      return;
    }
  }

  // At an EMC, once it is emitted.
  void close_sequence() {
    if (sequences_.empty()) return;
    const Sequence sequence = sequences_.back();
    sequences_.pop_back();
    if (!sequence.actual_text) return;
    if (sequence.rewritten) {
      dropped_[sequence.actual_text->first] = true;
      dropped_[sequence.actual_text->second] = true;
    }
    if (--holding_ == 0) release_held();
  }

  void emit(const Token& token) {
    if (holding_ == 0) {
      writeToken(token);
      return;
    }
    held_.push_back(token);
    dropped_.push_back(false);
  }

  void release_held() {
    for (std::size_t i = 0; i < held_.size(); ++i) {
      if (!dropped_[i]) writeToken(held_[i]);
    }
    held_.clear();
    dropped_.clear();
    holding_ = 0;
  }

  void switch_font(std::size_t font) {
    write_font(font_names_[font], format_number(size_ * rewrite_.fonts[font].size_factor));
  }

  void restore_font() {
    if (!font_.empty()) write_font(font_, size_text_);
  }

  // A further piece as a show operator of its own: " <string> Tj" or
  // " [<strings and gaps> <trail>] TJ".
  void write_piece(const ShowPiece& piece, double gap, double trail) {
    emit(Token(QPDFTokenizer::tt_space, " "));
    const bool trails = std::abs(trail) >= 0.5;
    if (piece.strings.size() <= 1 && !trails) {
      emit(Token(QPDFTokenizer::tt_string,
                 piece.strings.empty() ? std::string() : piece.strings.front()));
      emit(Token(QPDFTokenizer::tt_space, " "));
      emit(Token(QPDFTokenizer::tt_word, "Tj"));
    } else {
      for (const Token& t : array_of(piece.strings, gap, 0, trails ? trail : 0)) emit(t);
      emit(Token(QPDFTokenizer::tt_word, "TJ"));
    }
    emit(Token(QPDFTokenizer::tt_space, " "));
  }

  // "[<lead> <string> <gap> <string> ... <trail>] " as tokens, without a lead or trail of 0.
  static std::vector<Token> array_of(const std::vector<std::string>& strings, double gap,
                                     double lead = 0, double trail = 0) {
    std::vector<Token> out;
    out.emplace_back(QPDFTokenizer::tt_array_open, "[");
    if (lead != 0) {
      char leading[32];
      std::snprintf(leading, sizeof leading, "%.0f", -lead);
      out.emplace_back(QPDFTokenizer::tt_integer, leading);
    }
    char number[32];
    std::snprintf(number, sizeof number, "%.0f", -gap);
    for (std::size_t i = 0; i < strings.size(); ++i) {
      if (i > 0) out.emplace_back(QPDFTokenizer::tt_integer, number);
      out.emplace_back(QPDFTokenizer::tt_string, strings[i]);
    }
    if (trail != 0) {
      char trailing[32];
      std::snprintf(trailing, sizeof trailing, "%.0f", trail);
      out.emplace_back(QPDFTokenizer::tt_integer, trailing);
    }
    out.emplace_back(QPDFTokenizer::tt_array_close, "]");
    out.emplace_back(QPDFTokenizer::tt_space, " ");
    return out;
  }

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

  // Replaces the operand (a string or an array) by an array of `strings` with gaps of `gap`, led
  // by `lead` and closed by `trail`; a ' first moves to the next line as it did.
  void replace_with_array(const std::string& op, const std::vector<std::string>& strings,
                          double gap, double lead, double trail) {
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
    const auto array = array_of(strings, gap, lead, trail);
    out.insert(out.end(), array.begin(), array.end());
    pending_ = std::move(out);
  }

  // Takes the name and size operands of the Tf whose operator has just come.
  void remember_font() {
    size_text_.clear();
    for (auto at = pending_.rbegin(); at != pending_.rend(); ++at) {
      const auto type = at->getType();
      if ((type == QPDFTokenizer::tt_integer || type == QPDFTokenizer::tt_real) &&
          size_text_.empty()) {
        size_text_ = at->getValue();
      }
      if (type == QPDFTokenizer::tt_name) {
        font_ = at->getValue();
        break;
      }
    }
    size_ = size_text_.empty() ? 1 : std::strtod(size_text_.c_str(), nullptr);
    if (size_text_.empty()) size_text_.push_back('1');  // (an assignment trips GCC 12's -Wrestrict)
  }

  static std::string format_number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
  }

  // Writes "<name> <size> Tf" with white space around it; `name` with or without its slash.
  void write_font(const std::string& name, const std::string& size) {
    emit(Token(QPDFTokenizer::tt_space, " "));
    emit(Token(QPDFTokenizer::tt_name, name.starts_with('/') ? name : "/" + name));
    emit(Token(QPDFTokenizer::tt_space, " "));
    emit(Token(QPDFTokenizer::tt_real, size));
    emit(Token(QPDFTokenizer::tt_space, " "));
    emit(Token(QPDFTokenizer::tt_word, "Tf"));
    emit(Token(QPDFTokenizer::tt_space, " "));
  }

  // Writes "<percent> Tz" with white space around it.
  void write_scaling(double percent) {
    emit(Token(QPDFTokenizer::tt_space, " "));
    emit(Token(QPDFTokenizer::tt_real, format_number(percent)));
    emit(Token(QPDFTokenizer::tt_space, " "));
    emit(Token(QPDFTokenizer::tt_word, "Tz"));
    emit(Token(QPDFTokenizer::tt_space, " "));
  }

  void flush() {
    for (const Token& token : pending_) emit(token);
    pending_.clear();
  }

  const TextObjectRewrite& rewrite_;
  const std::vector<std::string> font_names_;
  // The font the content set last (its name with the slash) and its size.
  std::string font_;
  std::string size_text_;
  double size_ = 1;
  std::vector<Token> pending_;
  std::size_t text_objects_ = 0;
  std::size_t shows_ = 0;
  bool in_target_ = false;
  std::vector<Sequence> sequences_;
  // The tokens of the open sequences with an /ActualText, from the first of them on.
  std::vector<Token> held_;
  std::vector<bool> dropped_;
  std::size_t holding_ = 0;
};

// Passes the content through and makes its Do operator `index` (counted from 0) draw the
// XObject named `name` in place of the one it named.
class DoRenameFilter final : public QPDFObjectHandle::TokenFilter {
 public:
  DoRenameFilter(std::size_t index, std::string name) : index_(index), name_(std::move(name)) {}

  void handleToken(const Token& token) override {
    if (token.getType() != QPDFTokenizer::tt_word) {
      pending_.push_back(token);
      return;
    }
    if (token.getValue() == "Do" && dos_++ == index_) {
      for (auto at = pending_.rbegin(); at != pending_.rend(); ++at) {
        if (at->getType() != QPDFTokenizer::tt_name) continue;
        replaced_ = at->getValue();
        *at = Token(QPDFTokenizer::tt_name, name_);
        break;
      }
    }
    flush();
    writeToken(token);
  }

  void handleEOF() override { flush(); }

  // The name the Do drew before, with its slash; empty when there was no such Do.
  const std::string& replaced() const { return replaced_; }

 private:
  void flush() {
    for (const Token& token : pending_) writeToken(token);
    pending_.clear();
  }

  const std::size_t index_;
  const std::string name_;
  std::string replaced_;
  std::vector<Token> pending_;
  std::size_t dos_ = 0;
};

// `stem` and the first number that gives a key `dictionary` lacks.
std::string new_key(QPDFObjectHandle dictionary, const std::string& stem) {
  for (int n = 1;; ++n) {
    const std::string key = stem + std::to_string(n);
    if (!dictionary.hasKey(key)) return key;
  }
}

// Passes the content of `owner` (a page or a form XObject) through `filter` and makes the result
// its content.
void filter_content(QPDF& pdf, QPDFPageObjectHelper& owner, QPDFObjectHandle::TokenFilter& filter) {
  Pl_Buffer content("rewritten content");
  owner.filterContents(&filter, &content);
  content.finish();
  auto buffer = content.getBufferSharedPointer();
  const std::string data(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  auto object = owner.getObjectHandle();
  if (object.isStream()) {
    object.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  } else {
    object.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, data));
  }
}

// Makes Do operator `index` of `owner`'s content draw a copy of its form of its own, so that an
// edit of the copy changes no other place the form is drawn (on this page or another); gives the
// copy, or none when that Do draws no form. A form without resources of its own takes those of
// the content that draws it, as it used them.
std::optional<QPDFPageObjectHelper> draw_own_copy(QPDF& pdf, QPDFPageObjectHelper& owner,
                                                  std::size_t index) {
  auto resources = owner.getAttribute("/Resources", true);
  if (!resources.isDictionary()) return std::nullopt;
  auto xobjects = resources.getKey("/XObject");
  if (!xobjects.isDictionary()) return std::nullopt;
  if (xobjects.isIndirect()) {
    xobjects = xobjects.shallowCopy();
    resources.replaceKey("/XObject", xobjects);
  }
  const std::string name = new_key(xobjects, "/WeForm");
  DoRenameFilter filter(index, name);
  filter_content(pdf, owner, filter);
  auto form =
      filter.replaced().empty() ? QPDFObjectHandle::newNull() : xobjects.getKey(filter.replaced());
  if (!form.isFormXObject()) return std::nullopt;
  auto copy = form.copyStream();
  if (!copy.getDict().getKey("/Resources").isDictionary()) {
    copy.getDict().replaceKey("/Resources", resources.shallowCopy());
  }
  xobjects.replaceKey(name, copy);
  return QPDFPageObjectHelper(copy);
}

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
    // The content that holds the text object: the page's, or that of the page's own copy of the
    // form it is in.
    QPDFPageObjectHelper owner(pages[rewrite.page]);
    for (std::size_t index : rewrite.forms) {
      auto copy = draw_own_copy(pdf, owner, index);
      if (!copy) return std::nullopt;
      owner = *copy;
    }
    std::vector<std::string> font_names;
    for (const FontSwitch& font : rewrite.fonts) {
      font_names.push_back(place_library_font(pdf, owner, font.asset_id, *font.font, font.used));
    }
    ShowStringFilter filter(rewrite, std::move(font_names));
    filter_content(pdf, owner, filter);
    return written_pdf(pdf);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace wendle::standin
