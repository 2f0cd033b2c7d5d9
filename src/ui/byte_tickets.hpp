// Byte answers waiting for the page to fetch them. A script message reply can carry only plain
// JSON-like values, so a byte answer travels as a ticket that the page's bridge module exchanges
// for an ArrayBuffer through the app scheme. Tickets are unguessable, used once, and dropped when
// the page goes away or when they have waited too long. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace wendle::ui {

class ByteTickets {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kLifetime = std::chrono::seconds(60);

  // Keeps the bytes under a fresh ticket (32 hexadecimal digits); tickets older than kLifetime
  // go. The error is the random generator's.
  [[nodiscard]] base::Result<std::string> add(std::vector<std::uint8_t> bytes,
                                              Clock::time_point now = Clock::now());

  // Takes the ticket's bytes out; none for an unknown (or already used) ticket.
  std::optional<std::vector<std::uint8_t>> take(std::string_view ticket);

  // Drops every ticket (the page that held them is gone).
  void clear() { held_.clear(); }

  std::size_t size() const { return held_.size(); }

 private:
  struct Held {
    std::vector<std::uint8_t> bytes;
    Clock::time_point added;
  };
  std::map<std::string, Held, std::less<>> held_;
};

}  // namespace wendle::ui
