/*
 * Turns the comma-separated fault list into a StartupFaults by looking each item's name up in a
 * table that pairs it with a function storing its value. Three small builders, for flags, numbers
 * and text, make those functions and decide which values fit. The first item with no entry or a
 * refused value ends the parse with an error, so a partly filled result never gets out.
 */
#include "standin/engine/script/startup_faults.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>

namespace wendle::standin {
namespace {

using Value = std::optional<std::string_view>;
// Applies one item's value; false when the value does not fit the fault.
using Apply = std::function<bool(StartupFaults&, Value)>;

// An empty value still counts as a value: "banner" passes, "banner=" fails. The field is set
// either way, but a refusal makes the parser drop the whole result.
Apply flag(bool StartupFaults::*field) {
  return [field](StartupFaults& faults, Value value) {
    faults.*field = true;
    return !value.has_value();
  };
}

Apply number(std::function<void(StartupFaults&, std::uint64_t)> assign) {
  return [assign = std::move(assign)](StartupFaults& faults, Value value) {
    std::uint64_t n = 0;
    if (!value || value->empty()) return false;
    // Stops at the first character that is not a digit, so "80x" ends before the x and the end
    // check refuses it; a number too large for 64 bits sets the error.
    auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), n);
    if (error != std::errc() || end != value->data() + value->size()) return false;
    assign(faults, n);
    return true;
  };
}

// "host=" stores an empty text, which stays distinct from an unset field; a bare "host" is
// refused.
Apply text(std::optional<std::string> StartupFaults::*field) {
  return [field](StartupFaults& faults, Value value) {
    if (!value) return false;
    faults.*field = std::string(*value);
    return true;
  };
}

const std::array<std::pair<std::string_view, Apply>, 18>& fault_table() {
  // The size must match the rows: a spare slot would have an empty name and an empty function, and
  // an item such as "=x" would call it.
  static const std::array<std::pair<std::string_view, Apply>, 18> table{{
      {"banner", flag(&StartupFaults::banner)},
      {"bad-json", flag(&StartupFaults::bad_json)},
      {"wrong-version", flag(&StartupFaults::wrong_version)},
      {"array-form", flag(&StartupFaults::array_form)},
      {"port", number([](StartupFaults& f, std::uint64_t n) { f.port = n; })},
      {"host", text(&StartupFaults::host)},
      {"instance-id", text(&StartupFaults::instance_id)},
      {"no-line-end", flag(&StartupFaults::no_line_end)},
      {"close-stdout", flag(&StartupFaults::close_stdout)},
      {"handshake-delay", number([](StartupFaults& f, std::uint64_t n) {
         f.handshake_delay = std::chrono::milliseconds(n);
       })},
      {"blank-line", flag(&StartupFaults::blank_line)},
      {"invalid-utf8", flag(&StartupFaults::invalid_utf8)},
      {"exit-before-handshake", flag(&StartupFaults::exit_before_handshake)},
      {"stderr-flood", number([](StartupFaults& f, std::uint64_t n) { f.stderr_flood_bytes = n; })},
      {"leak-secret", flag(&StartupFaults::leak_secret)},
      {"trace-lines", flag(&StartupFaults::trace_lines)},
      {"ignore-stdin-eof", flag(&StartupFaults::ignore_stdin_eof)},
      {"linger-after-stop", number([](StartupFaults& f, std::uint64_t n) {
         f.linger_after_stop = std::chrono::milliseconds(n);
       })},
  }};
  return table;
}

}  // namespace

[[nodiscard]] base::Result<StartupFaults> parse_startup_faults(std::string_view text) {
  StartupFaults faults;
  while (!text.empty()) {
    std::size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (item.empty()) continue;
    // Only the first equals sign splits, so "host=a=b" gives the value "a=b".
    std::size_t equals = item.find('=');
    std::string_view name = item.substr(0, equals);
    Value value;
    if (equals != std::string_view::npos) value = item.substr(equals + 1);
    const auto& table = fault_table();
    auto entry = std::ranges::find(table, name, &std::pair<std::string_view, Apply>::first);
    if (entry == table.end() || !entry->second(faults, value)) {
      return base::fail("unknown or malformed fault: " + std::string(item));
    }
  }
  return faults;
}

}  // namespace wendle::standin
