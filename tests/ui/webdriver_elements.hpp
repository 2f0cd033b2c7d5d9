// The element commands of a WebDriver session that a test playing the user needs: find an element
// by CSS selector (now, or waiting for it), read an attribute or a property, click it, type into
// it, and take its picture; and the window's: its size, its picture, a look into the page by
// script. Elements are the driver's references to them.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "webdriver_client.hpp"

namespace wendle::ui::testing {

class WebDriverElements {
 public:
  WebDriverElements(WebDriver& driver, const WebDriverSession& session)
      : driver_(driver), session_path_("/session/" + session.id()) {}

  // The first element matching `css`; "no such element" when there is none.
  [[nodiscard]] base::Result<std::string> find(std::string_view css);
  // The same, asked again until it appears or `within` has passed (other errors of the driver
  // are asked past too, until then).
  [[nodiscard]] base::Result<std::string> wait_for(
      std::string_view css, std::chrono::milliseconds within = std::chrono::seconds(30));
  // Waits until no element matches `css`; "timeout" otherwise.
  [[nodiscard]] base::Result<> wait_gone(
      std::string_view css, std::chrono::milliseconds within = std::chrono::seconds(30));
  // Waits until `script` (a function body) returns true, for what no selector says (which
  // element has the page's focus whether or not its window has the display's).
  [[nodiscard]] base::Result<> wait_until(
      std::string_view script, std::chrono::milliseconds within = std::chrono::seconds(30));

  // The attribute's value; none (JSON null) when the element does not have it.
  [[nodiscard]] base::Result<base::JsonValue> attribute(const std::string& element,
                                                        std::string_view name);
  // The element's property (what the page's script sees, such as a text field's value).
  [[nodiscard]] base::Result<base::JsonValue> property(const std::string& element,
                                                       std::string_view name);
  [[nodiscard]] base::Result<> click(const std::string& element);
  // Presses the mouse on the middle of `from`, moves it in steps to `dy` pixels below the top
  // of `to` (negative: above it) and lets go, as a person drags.
  [[nodiscard]] base::Result<> drag(const std::string& from, const std::string& to, int dy);
  // Selects all of an editable element's text and types `text` over it, as key presses, again
  // while the field then holds anything else; "text_not_taken" if it still does.
  [[nodiscard]] base::Result<> replace_text(const std::string& element, std::string_view text);
  // The element's picture as PNG bytes.
  [[nodiscard]] base::Result<std::string> screenshot(const std::string& element);
  // The picture of the whole window's page as PNG bytes.
  [[nodiscard]] base::Result<std::string> window_screenshot();
  // Sizes the window as a person drags it to `width` x `height`.
  [[nodiscard]] base::Result<> set_window_size(int width, int height);
  // Runs `script` as the body of a function in the page and returns what it returns.
  [[nodiscard]] base::Result<base::JsonValue> evaluate(std::string_view script);

 private:
  [[nodiscard]] base::Result<base::JsonValue> element_command(
      std::string_view method, const std::string& element, std::string_view command,
      const base::JsonValue& body = base::JsonValue::object());

  WebDriver& driver_;
  std::string session_path_;
};

}  // namespace wendle::ui::testing
