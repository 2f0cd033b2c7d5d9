// A composite font's encoding CMap: how the bytes of its strings split into codes (its codespace
// ranges, one to four bytes a code) and which CID each code selects. Read from a CMap's program
// text (a predefined CMap such as UniGB-UCS2-H or GBK-EUC-H from poppler's data files, or one a
// document embeds), on top of the CMap it names with usecmap; Identity-H and Identity-V are two
// bytes a code, each code its own CID.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendle::standin {

// One code of a string: its value and how many bytes it takes.
struct FontCode {
  std::uint32_t code = 0;
  std::size_t length = 1;
};

class CidCMap {
 public:
  static std::shared_ptr<const CidCMap> identity(bool vertical);
  // The CMap of the program text `text` on top of `parent` (the CMap its usecmap names; none when
  // it names none or the caller did not find it).
  static std::shared_ptr<const CidCMap> read(std::string_view text,
                                             std::shared_ptr<const CidCMap> parent);
  // The name a CMap's program text uses with usecmap; empty when it uses none.
  static std::string used_cmap(std::string_view text);

  // The code that starts at `at` of `bytes` (the codespace decides its length; bytes that fit no
  // range are taken as one code of the CMap's shortest length, as readers do).
  FontCode code_at(std::string_view bytes, std::size_t at) const;
  // The same, but none when the bytes there fit no codespace range.
  std::optional<FontCode> matched_code(std::string_view bytes, std::size_t at) const;
  // The CID the code selects; 0 (the missing glyph) when the CMap maps it nowhere.
  std::uint32_t cid(FontCode code) const;
  // Every mapped code with its CID, this CMap's own over its parent's; not the codes of a notdef
  // range, which stand for no character (readers draw them as the missing glyph), so that text is
  // never written in them.
  void each_mapping(const std::function<void(FontCode, std::uint32_t)>& visit) const;
  bool vertical() const { return vertical_; }

 private:
  struct Space {
    std::size_t length = 1;
    std::string low;
    std::string high;
  };
  // Codes first..last (of one length) select the CIDs from `cid` on.
  struct Range {
    std::size_t length = 1;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t cid = 0;
    bool notdef = false;
  };

  std::optional<std::uint32_t> own_cid(FontCode code) const;

  bool identity_ = false;
  bool vertical_ = false;
  std::vector<Space> spaces_;
  // Sorted by length, then first code.
  std::vector<Range> ranges_;
  std::shared_ptr<const CidCMap> parent_;
};

}  // namespace wendle::standin
