// A PNG picture of the window (or of a page) decoded to its 8-bit pixels, for the tests that look
// at what the screen shows rather than at what the page says it drew.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace wendle::ui::testing {

class PngPixels {
 public:
  // None when the bytes are no PNG or not 8 bits a sample.
  [[nodiscard]] static std::optional<PngPixels> decode(const std::string& png);

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  // The red, green and blue samples of the pixel at (x, y), one after the other.
  [[nodiscard]] const unsigned char* at(int x, int y) const {
    return pixels_ + static_cast<long>(y) * stride_ + static_cast<long>(x) * channels_;
  }

 private:
  struct Unref {
    void operator()(void* object) const;
  };

  std::unique_ptr<void, Unref> loader_;  // owns the pixels
  const unsigned char* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  int channels_ = 0;
};

}  // namespace wendle::ui::testing
