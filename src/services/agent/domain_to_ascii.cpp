/*
 * Takes a domain to its ASCII lookup form by one of two routes: plain ASCII without a punycode
 * label is only lower-cased, anything else goes through ICU. Both results then meet the same last
 * check.
 */
#include "services/agent/domain_to_ascii.hpp"

#include <unicode/uidna.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/ascii_case.hpp"

namespace wendle::services::agent {
namespace {

struct IdnaClose {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};
using IdnaHandle = std::unique_ptr<UIDNA, IdnaClose>;

// The UTS #46 findings that the standard's non-strict form does not check: the hyphen rules
// (CheckHyphens false) and the DNS lengths and empty labels (VerifyDnsLength false).
constexpr std::uint32_t kUncheckedErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

bool is_forbidden_domain_code_point(char c) {
  static constexpr std::string_view kForbidden = " #%/:<>?@[\\]^|";
  // Where char is signed, a byte of 0x80 or more is negative and would pass for a control without
  // this cast.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f || kForbidden.find(c) != std::string_view::npos;
}

bool has_punycode_label(std::string_view domain) {
  for (std::size_t start = 0;;) {
    const std::size_t dot = domain.find('.', start);
    // Tested at the start of each label only: "a.XN--b" counts, "axn--b" does not.
    if (base::starts_with_ignoring_ascii_case(domain.substr(start), "xn--")) return true;
    if (dot == std::string_view::npos) return false;
    start = dot + 1;
  }
}

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// UTS #46 ToASCII; none when it finds a fault the standard checks.
std::optional<std::string> uts46_to_ascii(std::string_view domain) {
  UErrorCode status = U_ZERO_ERROR;
  const IdnaHandle idna(uidna_openUTS46(
      UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status));
  if (U_FAILURE(status) || !idna) return std::nullopt;
  // Punycode makes a label longer; the call says how long when the room is too small.
  std::string out(domain.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const std::int32_t length =
        uidna_nameToASCII_UTF8(idna.get(), domain.data(), static_cast<std::int32_t>(domain.size()),
                               out.data(), static_cast<std::int32_t>(out.size()), &info, &status);
    // The second attempt has exactly the length ICU asked for. That leaves no room for a
    // terminating NUL, which ICU reports as a warning, so U_FAILURE lets it pass.
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    // ICU reports faults of the domain in info.errors while status still says success, so both are
    // looked at.
    if (U_FAILURE(status) || (info.errors & ~kUncheckedErrors) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  // Keeps the sizes passed to ICU within 32 bits: at the limit of 268435455 bytes the first buffer
  // is 1073741884.
  if (domain.size() > static_cast<std::size_t>(INT32_MAX / 8)) return std::nullopt;
  std::optional<std::string> ascii = is_ascii(domain) && !has_punycode_label(domain)
                                         ? base::ascii_lowercase(std::string(domain))
                                         : uts46_to_ascii(domain);
  // Checked after the mapping, which can itself produce a forbidden character: a full-width
  // percent sign becomes "%".
  if (!ascii || ascii->empty() || std::ranges::any_of(*ascii, is_forbidden_domain_code_point))
    return std::nullopt;
  return ascii;
}

}  // namespace wendle::services::agent
