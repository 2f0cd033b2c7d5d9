/*
 * Finds a package's installed document and copies it into a caller's folder, reporting a missing
 * file or failed copy as a named error.
 */
#include "shipped_pdf.hpp"

#include <string>
#include <system_error>

namespace wendle::ui::testing {

base::Result<std::filesystem::path> shipped_pdf(const ShippedPdf& pdf) {
  const std::filesystem::path path(pdf.path);
  // A failed lookup makes is_regular_file return false instead of throwing, so the code itself
  // goes unread.
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored))
    return base::fail("shipped_pdf_missing",
                      std::string(pdf.path) + " (package " + std::string(pdf.package) + ")");
  return path;
}

base::Result<std::filesystem::path> copy_of_shipped_pdf(const ShippedPdf& pdf,
                                                        const std::filesystem::path& folder) {
  auto source = shipped_pdf(pdf);
  if (!source) return source;
  const auto copy = folder / source->filename();
  std::error_code error;
  // A repeated copy into the same folder replaces the earlier one, edits included.
  std::filesystem::copy_file(*source, copy, std::filesystem::copy_options::overwrite_existing,
                             error);
  if (error) return base::fail("shipped_pdf_not_copied", copy.string() + ": " + error.message());
  return copy;
}

}  // namespace wendle::ui::testing
