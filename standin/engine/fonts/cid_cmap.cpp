/*
 * Turns a CMap's program text into codespace ranges and CID ranges and answers lookups from them.
 * Reading gathers operands until an operator arrives, and the end of a block makes entries of
 * them. A string is cut by code_at or matched_code, and the code then goes to cid, which tries
 * this map's own ranges before its parent's. The codespace and writing direction are copied from
 * the parent, but its ranges are reached through the pointer.
 */
#include "standin/engine/fonts/cid_cmap.hpp"

#include <algorithm>
#include <charconv>

#include "standin/engine/fonts/cmap_tokens.hpp"

namespace wendle::standin {
namespace {

// A range wider than any real font's codes is no map of glyphs.
constexpr std::uint32_t kWidestRange = 0x10000;

// The whole word must be a number that fits 32 bits: 12x, -1 and an overflowing number give none.
std::optional<std::uint32_t> number_of(const CMapToken& token) {
  if (token.kind != CMapToken::Kind::word) return std::nullopt;
  std::uint32_t value = 0;
  const char* end = token.bytes.data() + token.bytes.size();
  auto [stop, error] = std::from_chars(token.bytes.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Each byte is held to its own bounds, not the code as one number: within <8140> to <FEFE>, 8230
// fails because 30 is below 40.
bool fits(const std::string& bytes, std::size_t at, const std::string& low,
          const std::string& high) {
  for (std::size_t i = 0; i < low.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[at + i]);
    if (byte < static_cast<unsigned char>(low[i]) || byte > static_cast<unsigned char>(high[i]))
      return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<const CidCMap> CidCMap::identity(bool vertical) {
  auto out = std::make_shared<CidCMap>();
  out->identity_ = true;
  out->vertical_ = vertical;
  // The length is passed because a plain literal would end at its first zero byte.
  out->spaces_.push_back({2, std::string("\0\0", 2), "\xFF\xFF"});
  return out;
}

std::string CidCMap::used_cmap(std::string_view text) {
  CMapTokens tokens(text);
  std::string last;
  for (CMapToken token = tokens.next(); token.kind != CMapToken::Kind::end; token = tokens.next()) {
    if (token.kind == CMapToken::Kind::word && token.bytes == "usecmap" && last.starts_with("/")) {
      return last.substr(1);
    }
    last = token.kind == CMapToken::Kind::word ? token.bytes : std::string();
  }
  return {};
}

std::shared_ptr<const CidCMap> CidCMap::read(std::string_view text,
                                             std::shared_ptr<const CidCMap> parent) {
  auto out = std::make_shared<CidCMap>();
  if (parent) {
    out->spaces_ = parent->spaces_;
    out->vertical_ = parent->vertical_;
  }
  out->parent_ = std::move(parent);
  bool own_spaces = false;
  CMapTokens tokens(text);
  std::vector<CMapToken> pending;
  for (CMapToken token = tokens.next(); token.kind != CMapToken::Kind::end; token = tokens.next()) {
    // Operands wait for their operator. Any other word, begincidrange included, clears them, so
    // the entry count before it never mixes with the entries.
    if (token.kind != CMapToken::Kind::word || number_of(token)) {
      pending.push_back(std::move(token));
      continue;
    }
    const std::string& word = token.bytes;
    if (word == "endcodespacerange") {
      // The first block of its own drops the inherited codespace; later blocks add to it.
      if (!own_spaces) out->spaces_.clear();
      own_spaces = true;
      for (std::size_t i = 0; i + 1 < pending.size(); i += 2) {
        const auto& low = pending[i].bytes;
        const auto& high = pending[i + 1].bytes;
        if (pending[i].kind != CMapToken::Kind::hex || low.empty() || low.size() > 4 ||
            low.size() != high.size()) {
          continue;
        }
        out->spaces_.push_back({low.size(), low, high});
      }
    } else if (word == "endcidrange" || word == "endnotdefrange") {
      for (std::size_t i = 0; i + 2 < pending.size(); i += 3) {
        const auto cid = number_of(pending[i + 2]);
        const auto& low = pending[i].bytes;
        const auto& high = pending[i + 1].bytes;
        if (!cid || low.empty() || low.size() > 4 || low.size() != high.size()) continue;
        const std::uint32_t first = cmap_code(low);
        const std::uint32_t last = cmap_code(high);
        // The order is tested first, as the unsigned subtraction would wrap.
        if (last < first || last - first >= kWidestRange) continue;
        if (word == "endnotdefrange") {
          // Every code of a notdef range selects the one CID.
          for (std::uint32_t code = first; code <= last; ++code) {
            // One entry a code keeps own_cid's offset at zero: <00> to <1f> with CID 1 gives 32
            // entries, all yielding 1.
            out->ranges_.push_back({low.size(), code, code, *cid, true});
          }
        } else {
          out->ranges_.push_back({low.size(), first, last, *cid});
        }
      }
    } else if (word == "endcidchar") {
      for (std::size_t i = 0; i + 1 < pending.size(); i += 2) {
        const auto cid = number_of(pending[i + 1]);
        const auto& code = pending[i].bytes;
        if (!cid || code.empty() || code.size() > 4) continue;
        out->ranges_.push_back({code.size(), cmap_code(code), cmap_code(code), *cid});
      }
    } else if (word == "/WMode") {
      pending.clear();
      // The value follows its name, so it is taken straight from the tokens; anything but a number
      // leaves the direction unchanged.
      const CMapToken value = tokens.next();
      if (auto mode = number_of(value)) out->vertical_ = *mode == 1;
      continue;
    }
    pending.clear();
  }
  // The binary search in own_cid relies on this order.
  std::ranges::sort(out->ranges_, [](const Range& a, const Range& b) {
    return a.length != b.length ? a.length < b.length : a.first < b.first;
  });
  return out;
}

// The shortest length that fits wins. `at` must not pass the end of the view, or substr throws.
std::optional<FontCode> CidCMap::matched_code(std::string_view view, std::size_t at) const {
  const std::string bytes(view.substr(at, 4));
  for (std::size_t length = 1; length <= bytes.size(); ++length) {
    for (const Space& space : spaces_) {
      if (space.length == length && fits(bytes, 0, space.low, space.high)) {
        return FontCode{cmap_code(bytes.substr(0, length)), length};
      }
    }
  }
  return std::nullopt;
}

FontCode CidCMap::code_at(std::string_view view, std::size_t at) const {
  if (auto matched = matched_code(view, at)) return *matched;
  std::size_t shortest = 4;
  for (const Space& space : spaces_) shortest = std::min(shortest, space.length);
  // Near the end fewer bytes may remain, and the returned length counts only those: 0 at the very
  // end, so a caller stepping by length must stop there.
  const std::string bytes(view.substr(at, std::max<std::size_t>(shortest, 1)));
  return {cmap_code(bytes), bytes.size()};
}

std::optional<std::uint32_t> CidCMap::own_cid(FontCode code) const {
  if (identity_) {
    if (code.length != 2) return std::nullopt;
    return code.code;
  }
  // Finds the first range starting after the code, which makes the one before it the candidate.
  // With <0020> to <007e> from CID 1, code 0041 gives 1 + 33 = 34.
  auto after =
      std::upper_bound(ranges_.begin(), ranges_.end(), code, [](const FontCode& c, const Range& r) {
        return c.length != r.length ? c.length < r.length : c.code < r.first;
      });
  if (after == ranges_.begin()) return std::nullopt;
  const Range& range = *std::prev(after);
  if (range.length != code.length || code.code > range.last) return std::nullopt;
  return range.cid + (code.code - range.first);
}

void CidCMap::each_mapping(const std::function<void(FontCode, std::uint32_t)>& visit) const {
  if (identity_) {
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) visit(FontCode{code, 2}, code);
    return;
  }
  for (const Range& range : ranges_) {
    if (range.notdef) continue;
    // The 64-bit counter lets a range ending at 0xFFFFFFFF finish instead of wrapping to 0.
    for (std::uint64_t code = range.first; code <= range.last; ++code) {
      visit(FontCode{static_cast<std::uint32_t>(code), range.length},
            static_cast<std::uint32_t>(range.cid + (code - range.first)));
    }
  }
  if (parent_) {
    parent_->each_mapping([&](FontCode code, std::uint32_t cid) {
      // own_cid also finds notdef codes, so they hide the parent's mapping here as they do in cid.
      if (!own_cid(code)) visit(code, cid);
    });
  }
}

std::uint32_t CidCMap::cid(FontCode code) const {
  if (auto own = own_cid(code)) return *own;
  return parent_ ? parent_->cid(code) : 0;
}

}  // namespace wendle::standin
