#include "webdriver_elements.hpp"

#include <cstddef>
#include <thread>

#include "base/base64.hpp"

namespace wendle::ui::testing {
namespace {

// The key under which W3C WebDriver hands out element references.
constexpr const char* kElementKey = "element-6066-11e4-a52e-4f735466cecf";
constexpr auto kPollInterval = std::chrono::milliseconds(50);

// `keys` without the driver's special keys (Enter, Tab, the modifiers: U+E000 to U+E07F), which
// type no character: what a field holds after the keys are typed into it.
std::string typed_characters(std::string_view keys) {
  std::string characters;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const bool special = i + 2 < keys.size() && static_cast<unsigned char>(keys[i]) == 0xEE &&
                         (static_cast<unsigned char>(keys[i + 1]) & 0xFE) == 0x80;
    if (special)
      i += 2;
    else
      characters += keys[i];
  }
  return characters;
}

// The PNG bytes of a screenshot command's answer (Base64 text).
base::Result<std::string> picture_bytes(base::Result<base::JsonValue> picture) {
  if (!picture) return base::fail(std::move(picture.error()));
  if (!picture->is_string()) return base::fail("bad_reply", picture->dump());
  auto bytes = base::base64_decode(picture->get<std::string>());
  if (!bytes) return base::fail("bad_reply", "the screenshot is not Base64");
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace

base::Result<std::string> WebDriverElements::find(std::string_view css) {
  auto found = driver_.send("POST", session_path_ + "/element",
                            {{"using", "css selector"}, {"value", std::string(css)}});
  if (!found) return base::fail(std::move(found.error()));
  if (!found->is_object() || !found->value(kElementKey, base::JsonValue()).is_string())
    return base::fail("bad_reply", found->dump());
  return (*found)[kElementKey].get<std::string>();
}

// Asking again also after other errors: while the page redraws, the driver may fail a lookup
// (a stale reference, a script that ran mid-change); only the deadline ends the wait, with the
// last error.
base::Result<std::string> WebDriverElements::wait_for(std::string_view css,
                                                      std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  for (;;) {
    auto found = find(css);
    if (found) return found;
    if (std::chrono::steady_clock::now() >= deadline) {
      if (found.error().code == "no such element")
        return base::fail("timeout", "no element matches " + std::string(css));
      return base::fail(std::move(found.error()));
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

base::Result<> WebDriverElements::wait_gone(std::string_view css,
                                            std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  for (;;) {
    auto found = find(css);
    if (!found && found.error().code == "no such element") return {};
    if (std::chrono::steady_clock::now() >= deadline) {
      if (found) return base::fail("timeout", "an element still matches " + std::string(css));
      return base::fail(std::move(found.error()));
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

base::Result<> WebDriverElements::wait_until(std::string_view script,
                                             std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  for (;;) {
    auto value = evaluate(script);
    if (value && *value == true) return {};
    if (std::chrono::steady_clock::now() >= deadline)
      return base::fail("timeout", value ? "not yet: " + std::string(script) : value.error().code);
    std::this_thread::sleep_for(kPollInterval);
  }
}

base::Result<base::JsonValue> WebDriverElements::attribute(const std::string& element,
                                                           std::string_view name) {
  return element_command("GET", element, "attribute/" + std::string(name));
}

base::Result<base::JsonValue> WebDriverElements::property(const std::string& element,
                                                          std::string_view name) {
  return element_command("GET", element, "property/" + std::string(name));
}

base::Result<> WebDriverElements::click(const std::string& element) {
  auto clicked = element_command("POST", element, "click");
  if (!clicked) return base::fail(std::move(clicked.error()));
  return {};
}

base::Result<> WebDriverElements::replace_text(const std::string& element, std::string_view text) {
  // Control+A selects what is there, so the typed text replaces it as a person's would ("Element
  // Clear" would set the value behind the page script's back). The driver lets the modifier go at
  // the end of a command, so the text follows in a command of its own. On a loaded machine the
  // selection is now and then not made before the text arrives, which then lands beside the old
  // value: a field whose value is not the text afterwards is typed over again.
  const std::string expected = typed_characters(text);
  base::JsonValue value;
  for (int attempt = 0; attempt < 3; ++attempt) {
    for (const std::string& keys : {std::string("\uE009a"), std::string(text)}) {
      auto typed = element_command("POST", element, "value", {{"text", keys}});
      if (!typed) return base::fail(std::move(typed.error()));
    }
    auto read = property(element, "value");
    if (!read) return base::fail(std::move(read.error()));
    value = std::move(*read);
    // An element without a value (a content-editable one) is taken as typed.
    if (!value.is_string() || value.get<std::string>() == expected) return {};
  }
  return base::fail("text_not_taken", "the field holds " + value.dump());
}

base::Result<std::string> WebDriverElements::screenshot(const std::string& element) {
  return picture_bytes(element_command("GET", element, "screenshot"));
}

base::Result<std::string> WebDriverElements::window_screenshot() {
  // A picture comes within a second or two or not at all (the driver waits for a frame that a
  // page at rest may never present): waiting the default minute would only delay the fallback.
  return picture_bytes(driver_.send("GET", session_path_ + "/screenshot", base::JsonValue::object(),
                                    std::chrono::seconds(8)));
}

base::Result<> WebDriverElements::drag(const std::string& from, const std::string& to, int dy) {
  auto target = element_command("GET", to, "/rect");
  if (!target) return base::fail(std::move(target.error()));
  if (!target->is_object() || !(*target)["height"].is_number())
    return base::fail("bad_reply", target->dump());
  // The move ends at the target's top plus `dy`: an offset from its centre.
  const int to_centre = dy - static_cast<int>((*target)["height"].get<double>() / 2);
  const auto origin = [](const std::string& element) {
    return base::JsonValue{{kElementKey, element}};
  };
  base::JsonValue steps = base::JsonValue::array();
  steps.push_back({{"type", "pointerMove"}, {"origin", origin(from)}, {"x", 0}, {"y", 0}});
  steps.push_back({{"type", "pointerDown"}, {"button", 0}});
  // Small moves first, so the page sees a press become a drag.
  for (int step = 1; step <= 3; ++step)
    steps.push_back({{"type", "pointerMove"},
                     {"origin", "pointer"},
                     {"x", 0},
                     {"y", 4 * step},
                     {"duration", 50}});
  steps.push_back({{"type", "pointerMove"},
                   {"origin", origin(to)},
                   {"x", 0},
                   {"y", to_centre},
                   {"duration", 200}});
  steps.push_back({{"type", "pause"}, {"duration", 100}});
  steps.push_back({{"type", "pointerUp"}, {"button", 0}});
  const base::JsonValue actions = {{"actions",
                                    {{{"type", "pointer"},
                                      {"id", "mouse"},
                                      {"parameters", {{"pointerType", "mouse"}}},
                                      {"actions", steps}}}}};
  auto done = driver_.send("POST", session_path_ + "/actions", actions);
  if (!done) return base::fail(std::move(done.error()));
  auto released = driver_.send("DELETE", session_path_ + "/actions", base::JsonValue());
  if (!released) return base::fail(std::move(released.error()));
  return {};
}

base::Result<> WebDriverElements::set_window_size(int width, int height) {
  auto sized =
      driver_.send("POST", session_path_ + "/window/rect", {{"width", width}, {"height", height}});
  if (!sized) return base::fail(std::move(sized.error()));
  return {};
}

base::Result<base::JsonValue> WebDriverElements::evaluate(std::string_view script) {
  return driver_.send("POST", session_path_ + "/execute/sync",
                      {{"script", std::string(script)}, {"args", base::JsonValue::array()}});
}

base::Result<base::JsonValue> WebDriverElements::element_command(std::string_view method,
                                                                 const std::string& element,
                                                                 std::string_view command,
                                                                 const base::JsonValue& body) {
  return driver_.send(method, session_path_ + "/element/" + element + "/" + std::string(command),
                      body);
}

}  // namespace wendle::ui::testing
