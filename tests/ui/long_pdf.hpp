// Long real PDFs for the window tests and the opening benchmark, made from a manual a Debian
// package ships: its pages repeated (or cut) to the page count asked for, the first page carrying
// a bright mark that a screen watcher can find, written with libqpdf.
#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace wendle::ui::testing {

// The mark on the first page: a box of pure magenta, 240 x 96 points, one inch from the page's
// top-left corner.
inline constexpr unsigned kMarkRed = 255;
inline constexpr unsigned kMarkGreen = 0;
inline constexpr unsigned kMarkBlue = 255;

// Writes `pages` pages of `source` to `out`: its pages in order, from the first again after its
// last, until there are `pages`; the first page marked when `mark` is set. Repeated pages share
// their content, as a tool that assembles a book from chapters would write them.
[[nodiscard]] base::Result<> write_long_pdf(const std::filesystem::path& source, int pages,
                                            const std::filesystem::path& out, bool mark = true);

}  // namespace wendle::ui::testing
