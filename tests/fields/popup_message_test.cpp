/*
 * Checks that PopupMessage shows its text until one key is read, returns that key's code and puts
 * the covered cells back. PopupRig fills the screen with a known pattern, so comparing the whole
 * cell memory before and after finds a single changed byte.
 */
#include "fields/popup_message.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_display.h"
#include "support/field_rig.h"

namespace korvalt {
namespace {

// A rig over a screen whose every cell is 'x' in attribute 0x5A.
struct PopupRig {
  explicit PopupRig(std::string_view script) : rig(script, &display) {
    for (std::size_t i = 0; i < CellMemory::kSize; i += 2) {
      rig.screen.Cells.Bytes[i] = 'x';
      rig.screen.Cells.Bytes[i + 1] = 0x5A;
    }
    // Filling the cells must not count, so that the empty message can be held to no display
    // change.
    display.Changes = 0;
  }
  // Declared before the rig, which takes its address when constructed.
  FakeDisplay display;
  FieldRig rig;
};

TEST(PopupMessage, ShowsItsTextUntilAKeyAndRestoresTheCells) {
  PopupRig popup(Keys::kLeft);
  const CellMemory before = popup.rig.screen.Cells;
  // 91 characters, so the last 11 must be cut at column 80.
  const std::string message = "Press a key" + std::string(80, '!');
  EXPECT_EQ(203, PopupMessage(popup.rig.input, {1, 25}, {15, 4}, message));
  ASSERT_EQ(1u, popup.rig.AtKey.size());
  EXPECT_EQ(message.substr(0, 80), popup.rig.AtKey[0].Chars(1, 25, 80));
  EXPECT_TRUE(popup.rig.AtKey[0].AttrsAre(1, 25, 80, 0x4F));
  EXPECT_TRUE(before.Bytes == popup.rig.screen.Cells.Bytes);
}

TEST(PopupMessage, EmptyTextOnlyWaitsForAKey) {
  PopupRig popup("q");
  const CellMemory before = popup.rig.screen.Cells;
  EXPECT_EQ('q', PopupMessage(popup.rig.input, {10, 10}, {15, 4}, ""));
  EXPECT_EQ(0u, popup.rig.Keys.Remaining());
  EXPECT_TRUE(before.Bytes == popup.rig.screen.Cells.Bytes);
  EXPECT_EQ(0, popup.display.Changes);
}

}  // namespace
}  // namespace korvalt
