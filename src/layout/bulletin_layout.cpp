/*
 * Lays out the heading from the column table and maps colour numbers to palette entries.
 */
#include "layout/bulletin_layout.h"

#include "text/pc_colours.h"

namespace korvalt {

std::string HeadingLine(bool plainFile) {
  std::string line;
  for (std::size_t c = 0; c < ColumnCount; ++c) {
    std::string_view title = plainFile && c == UploadsColumn ? kPlainUploadsTitle : kColumns[c].Title;
    if (title.empty()) continue;
    std::size_t at = c == NameColumn ? 0 : ColumnStart(c) + 1;
    // From starts at 20 + 1 = 21, so its title goes to offset 22; a title reaching past the next
    // one's offset would be cut here.
    line.resize(at, ' ');
    line.append(title);
  }
  return line;
}

std::uint32_t ShownColour(ColourSlot colour) {
  constexpr std::size_t kBright = 8;
  constexpr std::size_t kLightGrey = 7;
  // 1 takes entry 9, so 1 and 9 show alike.
  if (colour >= 1 && colour <= 7) return kVgaPalette[static_cast<std::size_t>(colour) + kBright];
  if (colour >= 8 && colour <= 15) return kVgaPalette[static_cast<std::size_t>(colour)];
  return kVgaPalette[kLightGrey];
}

}  // namespace korvalt
