// The 16 PC text colours as a VGA shows them, 0xRRGGBB by colour number: the
// terminal display and the web page draw the same colours.
#pragma once

#include <array>
#include <cstdint>

namespace korvalt {

inline constexpr std::array<std::uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace korvalt
