/*
 * Borrows part of one screen row for a message, and hands the key that ends it to the caller.
 */
#include "fields/popup_message.h"

namespace korvalt {

KeyCode PopupMessage(FieldInput& input, ScreenPlace place, ColourPair colours, std::string_view text) {
  Screen& screen = *input.Out;
  std::string_view shown = ShownPart(text);
  // Leaves before the right edge is computed, which for no characters would lie left of place.
  if (shown.empty()) return GetKey(*input.Keys);
  const auto right = static_cast<std::uint8_t>(place.Column + shown.size() - 1);
  SavedCells covered;
  SaveArea(screen, place.Column, place.Row, right, place.Row, covered);
  ShowText(screen, place.Column, place.Row, colours.Foreground, colours.Background, shown);
  const KeyCode key = GetKey(*input.Keys);
  RestoreArea(screen, place.Column, place.Row, right, place.Row, covered);
  return key;
}

}  // namespace korvalt
