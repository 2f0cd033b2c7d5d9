// The sign-in QR code the stand-in hands out: a real QR symbol of a text, drawn as a PNG picture
// and written as a data URL, the form in which the sign-in panel shows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wendle::standin::maker {

// "data:image/png;base64,..." of `text` as a QR code (error correction level M), each module a
// square of a few pixels, with the quiet zone of four modules around it. None when the text does
// not fit a QR code or the picture cannot be written.
std::optional<std::string> qr_code_data_url(std::string_view text);

// The same drawn on a picture of exactly `side` x `side` pixels (the payment code of a recharge
// order is 256 x 256), the symbol centred with at least the quiet zone around it. None also when
// the symbol does not fit that side.
std::optional<std::string> qr_code_data_url_of_side(std::string_view text, int side);

}  // namespace wendle::standin::maker
