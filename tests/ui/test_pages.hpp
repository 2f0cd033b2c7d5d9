// The pages the window tests load (tests/ui/pages plus the real bridge module), embedded the way
// the program embeds web/.
#pragma once

#include <span>

#include "ui/embedded_asset.hpp"

namespace wendle::ui::testing {

std::span<const EmbeddedAsset> test_page_assets() noexcept;

}  // namespace wendle::ui::testing
