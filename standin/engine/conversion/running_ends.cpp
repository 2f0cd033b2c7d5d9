#include "standin/engine/conversion/running_ends.hpp"

#include <map>
#include <regex>
#include <set>

#include "standin/engine/conversion/running_matter.hpp"

namespace wendle::standin {
namespace {

// A page number before or after a running head's text ("21 gnuplot 5.4", "Chapter 2: ... 5").
const std::regex& leading_number() {
  static const std::regex kLeading("^\\s*([0-9]{1,4}|[ivxlcdm]{1,7})\\s+", std::regex::icase);
  return kLeading;
}
const std::regex& trailing_number() {
  static const std::regex kTrailing("\\s+([0-9]{1,4}|[ivxlcdm]{1,7})\\s*$", std::regex::icase);
  return kTrailing;
}

// The block's runs, its lines joined.
std::vector<TextRun> runs_of_block(const TextBlock& block) {
  std::vector<TextRun> runs;
  for (const TextLine& line : block.lines) {
    if (!runs.empty() && !runs.back().text.ends_with(' ')) runs.back().text += ' ';
    runs.insert(runs.end(), line.runs.begin(), line.runs.end());
  }
  return runs;
}

// `runs` without a page number at either end; `numbered` tells whether one was there.
std::vector<TextRun> without_number(std::vector<TextRun> runs, bool& numbered) {
  numbered = false;
  if (runs.empty()) return runs;
  if (std::smatch found; std::regex_search(runs.front().text, found, leading_number())) {
    runs.front().text = found.suffix();
    numbered = true;
  }
  if (std::smatch found; std::regex_search(runs.back().text, found, trailing_number())) {
    runs.back().text = found.prefix();
    numbered = true;
  }
  std::erase_if(runs, [](const TextRun& run) {
    return run.text.find_first_not_of(' ') == std::string::npos;
  });
  return runs;
}

std::string joined_text(const std::vector<TextRun>& runs) {
  std::string text;
  for (const TextRun& run : runs) text += run.text;
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

bool centred(const PageBox& box, double width) {
  return std::abs((box.x0 + box.x1) / 2 - width / 2) < width * 0.1;
}

// The titles that one end of the pages holds, page by page.
struct Titles {
  std::map<std::string, std::set<std::size_t>> pages;
  std::set<std::size_t> titled;
  std::map<std::string, std::vector<TextRun>> runs;
  std::map<std::string, std::size_t> centred;

  void add(std::vector<TextRun> title, std::size_t page, bool middle) {
    const std::string text = joined_text(title);
    if (text.empty()) return;
    titled.insert(page);
    centred.try_emplace(text, 0);
    if (pages[text].insert(page).second && middle) ++centred[text];
    runs.try_emplace(text, std::move(title));
  }

  // The title that stands on half the pages or more (two at least) and on three in four of
  // those with a title: a head that changes along the pages (a chapter's name) is none.
  std::optional<std::string> common(std::size_t all) const {
    std::string best;
    std::size_t on = 0;
    for (const auto& [title, at] : pages)
      if (at.size() > on) {
        best = title;
        on = at.size();
      }
    if (on < 2 || 2 * on < all || 4 * on < 3 * titled.size()) return std::nullopt;
    return best;
  }
};

// What one end of the pages holds: its titles as they stand (a journal's "No. 1" is part of
// its title), the same without a page number before or after them, and the pages numbered there.
struct EndCount {
  Titles whole;
  Titles numberless;
  std::set<std::size_t> alone;     // pages with a page number of its own
  std::set<std::size_t> numbered;  // pages with a page number, alone or beside a title
  std::size_t numbers = 0;
  std::size_t centred_numbers = 0;
};

std::optional<RunningEnd> end_of(const EndCount& count, std::size_t pages) {
  const auto most = [&](std::size_t on) { return on >= 2 && 2 * on >= pages; };
  RunningEnd end;
  if (auto title = count.whole.common(pages)) {
    end.title = count.whole.runs.at(*title);
    end.centred = 2 * count.whole.centred.at(*title) > count.whole.pages.at(*title).size();
    end.numbered = most(count.alone.size());
  } else if (auto bare = count.numberless.common(pages)) {
    end.title = count.numberless.runs.at(*bare);
    end.centred = 2 * count.numberless.centred.at(*bare) > count.numberless.pages.at(*bare).size();
    end.numbered = most(count.numbered.size());
  } else {
    end.numbered = most(count.numbered.size());
    end.centred = 2 * count.centred_numbers > count.numbers;
  }
  if (!end.numbered && end.title.empty()) return std::nullopt;
  return end;
}

}  // namespace

RunningEnds running_ends(const std::vector<PageBlocks>& pages,
                         const std::vector<std::vector<bool>>& running) {
  EndCount head;
  EndCount foot;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (std::size_t b = 0; b < pages[p].blocks.size(); ++b) {
      const auto* block = std::get_if<TextBlock>(&pages[p].blocks[b]);
      if (!block || !running[p][b]) continue;
      EndCount& end = block->box.y0 < pages[p].height / 2 ? head : foot;
      const bool middle = centred(block->box, pages[p].width);
      std::vector<TextRun> runs = runs_of_block(*block);
      if (is_page_number(joined_text(runs))) {
        end.alone.insert(p);
        end.numbered.insert(p);
        ++end.numbers;
        if (middle) ++end.centred_numbers;
        continue;
      }
      bool numbered = false;
      end.numberless.add(without_number(runs, numbered), p, middle);
      if (numbered) {
        end.numbered.insert(p);
        ++end.numbers;
      }
      end.whole.add(std::move(runs), p, middle);
    }
  }
  return {end_of(head, pages.size()), end_of(foot, pages.size())};
}

}  // namespace wendle::standin
