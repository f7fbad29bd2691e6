/*
 * Runs the key reader against a scripted keyboard, a scripted mouse and a fixed clock, so polls,
 * waits and delays can be counted exactly. InitKeyboard prepares a KeyReader from the devices it
 * points to, and GetKey then polls until a key or a mouse action gives a code. Plain characters
 * come back as themselves, a zero byte introduces an extended key, and unmapped extended keys are
 * skipped. Mouse steps are consumed by polling, so their order in the script decides what a later
 * GetKey call sees.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/host_error.h"
#include "support/error_of.h"
#include "support/fixed_clock.h"
#include "support/scripted_keys.h"
#include "support/scripted_mouse.h"

namespace korvalt {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  KeyboardTest() : clock_({2026, 1, 1}, {}) {}

  // A reader over the script, with the scripted mouse when withMouse.
  KeyReader& Reader(std::string_view script, bool withMouse = false) {
    // Appends to what is left of an earlier script, so a second call in the same test goes on with
    // the unread keys.
    keys_.Append(script);
    reader_.Keys = &keys_;
    reader_.Mouse = withMouse ? &mouse_ : nullptr;
    reader_.Time = &clock_;
    // Comes after the pointers are set, since initialising already asks the mouse driver whether
    // it is there.
    InitKeyboard(reader_);
    return reader_;
  }

  ScriptedKeySource keys_;
  ScriptedMouse mouse_;
  FixedClock clock_;
  KeyReader reader_;
};

// The extended keys that give a code, as the BIOS scan code table lists them:
// scan codes First..Last give FirstCode onwards.
std::optional<KeyCode> ExpectedExtendedCode(int scanCode) {
  struct Row {
    int First, Last, FirstCode;
  };
  // Up to scan code 127 the result is the scan code plus 128; from 128 on it is plus 6. The two
  // parts overlap: scan code 137 gives 143, just as 15 does.
  const Row table[] = {
      {15, 15, 143},   {16, 25, 144},   {30, 38, 158},   {44, 50, 172},   {59, 68, 187},  {71, 73, 199},
      {75, 75, 203},   {77, 77, 205},   {79, 83, 207},   {84, 93, 212},   {94, 103, 222}, {104, 113, 232},
      {114, 119, 242}, {120, 127, 248}, {128, 132, 134}, {133, 140, 139},
  };
  for (const Row& row : table) {
    if (scanCode >= row.First && scanCode <= row.Last)
      return static_cast<KeyCode>(row.FirstCode + scanCode - row.First);
  }
  // No value means that the reader must drop the key and go on to the next one.
  return std::nullopt;
}

TEST_F(KeyboardTest, EveryScanCodeGivesItsCodeOrIsDropped) {
  std::string script;
  // Three bytes per scan code. A dropped key costs no GetKey call, so the dot keeps the script and
  // the expectations in step; no mapped code equals a dot.
  for (int s = 0; s < 256; ++s) {
    script += '\0';
    script += static_cast<char>(s);
    script += '.';  // returned in place of a dropped key, and after each mapped one
  }
  KeyReader& reader = Reader(script);
  for (int s = 0; s < 256; ++s) {
    std::optional<KeyCode> expected = ExpectedExtendedCode(s);
    if (expected) {
      EXPECT_EQ(*expected, GetKey(reader)) << "scan code " << s;
    }
    EXPECT_EQ('.', GetKey(reader)) << "after scan code " << s;
  }
  // Also proves that dropped keys were consumed in full, with no scan code left behind as a
  // character.
  EXPECT_EQ(0u, keys_.Remaining());
}

TEST_F(KeyboardTest, NamedKeysAndCharactersComeBackAsTheirCodes) {
  struct Case {
    std::string_view Script;
    KeyCode Expected;
  };
  // The codes as the key reader's mapping lists them, written apart from the key table.
  const Case cases[] = {
      {Keys::kLeft, 203},
      {Keys::kRight, 205},
      {Keys::kHome, 199},
      {Keys::kEnd, 207},
      {Keys::kIns, 210},
      {Keys::kDel, 211},
      {Keys::kUp, 200},
      {Keys::kDown, 208},
      {Keys::kPgUp, 201},
      {Keys::kPgDn, 209},
      {Keys::kF1, 187},
      {Keys::kF10, 196},
      {Keys::kShiftTab, 143},
      {Keys::kAltD, 160},
      {Keys::kEnter, 13},
      {Keys::kEsc, 27},
      {Keys::kBackspace, 8},
      {Keys::kTab, 9},
      {"\x82", 130},
      {"A", 'A'},
      {std::string_view("\0\x80", 2), 134},  // Alt-9
      {std::string_view("\0\x86", 2), 140},  // F12
      {std::string_view("\0\x89", 2), 143},  // Ctrl-F11, as Shift-Tab
      {std::string_view("\0\x8C", 2), 146},  // Alt-F12, as Alt-E
  };
  // A fresh reader for each case keeps one case's leftover bytes from reaching the next.
  for (const Case& c : cases) {
    ScriptedKeySource keys(c.Script);
    KeyReader reader;
    reader.Keys = &keys;
    InitKeyboard(reader);
    EXPECT_EQ(c.Expected, GetKey(reader)) << "script byte " << int(static_cast<std::uint8_t>(c.Script.back()));
  }
  // Checks the named constants on their own, since the cases above compare script bytes with plain
  // numbers and would not notice a wrong constant.
  const KeyCode named[] = {KeyLeft, KeyRight, KeyHome, KeyEnd, KeyIns, KeyDel,      KeyUp,
                           KeyDown, KeyPgUp,  KeyPgDn, KeyF1,  KeyF10, KeyShiftTab, KeyAltD};
  const KeyCode expected[] = {203, 205, 199, 207, 210, 211, 200, 208, 201, 209, 187, 196, 143, 160};
  for (std::size_t i = 0; i < std::size(named); ++i) EXPECT_EQ(expected[i], named[i]) << "named key " << i;
}

TEST_F(KeyboardTest, DroppedKeysAreSwallowedAndTheNextKeyReturned) {
  // The length is given because the text holds zero bytes, which would otherwise end it at once.
  KeyReader& reader = Reader(std::string("\0\x1C\0\x4C", 4) + "z");  // Alt-Enter, keypad 5
  EXPECT_EQ('z', GetKey(reader));
}

TEST_F(KeyboardTest, HooksRunOnEveryPollAndBeforeReturning) {
  KeyReader& reader = Reader("a");
  int idleCalls = 0;
  int beforeWaitCalls = 0;
  reader.IdleHook = [&] { ++idleCalls; };
  reader.BeforeWait = [&] { ++beforeWaitCalls; };
  // The hook receives the key by reference, so its change must reach the caller: 'a' comes back as
  // 'b'.
  reader.AfterKeyHook = [](KeyCode& key) { key = static_cast<KeyCode>(key + 1); };
  keys_.QuietPolls = 3;
  EXPECT_EQ('b', GetKey(reader));
  // Three quiet polls and the one that finds the key make four idle calls, but only the quiet ones
  // are followed by a wait.
  EXPECT_EQ(4, idleCalls);
  EXPECT_EQ(3u, keys_.Waits);  // slept between the quiet polls, never spun
  EXPECT_EQ(1, beforeWaitCalls);
}

TEST_F(KeyboardTest, EndedInputIsReadError100AtCon) {
  KeyReader& reader = Reader("\0", false);  // ends inside an extended key
  EXPECT_EQ("100 at CON", ErrorOf([&] { GetKey(reader); }));
}

TEST_F(KeyboardTest, NoDriverIsNeverCalledAndAnAbsentOneOnlyReset) {
  KeyReader& withoutDriver = Reader("ab");
  EXPECT_FALSE(withoutDriver.MousePresent);
  EXPECT_EQ('a', GetKey(withoutDriver));

  mouse_.Installed = false;
  // This step would give a left movement if the mouse were polled. Getting 'b' and a single driver
  // call shows that it is not.
  mouse_.Steps.push_back({-8, 0, 1, 1, 0});
  KeyReader& notInstalled = Reader("", true);
  EXPECT_FALSE(notInstalled.MousePresent);
  EXPECT_EQ(0, notInstalled.MouseColumnSlack);
  EXPECT_EQ('b', GetKey(notInstalled));
  EXPECT_EQ(1u, mouse_.Calls);
}

TEST_F(KeyboardTest, MouseMovementBeyondTheSlackGivesDirectionCodes) {
  struct Case {
    std::int16_t Dx, Dy;
    std::optional<KeyCode> Expected;  // none: the waiting key comes instead
  };
  // The limits follow from 8-pixel cells around 319: 319 - 7 = 312 is still cell 39, but 311 is
  // cell 38; 319 + 16 = 335 is cell 41, but 336 is cell 42. The vertical axis works alike from
  // 103. When both axes move far enough, the vertical one wins.
  const Case cases[] = {
      {0, 0, std::nullopt},  {-7, -7, std::nullopt}, {-8, 0, KeyMouseLeft},
      {0, -8, KeyMouseUp},   {16, 16, std::nullopt}, {17, 0, KeyMouseRight},
      {0, 17, KeyMouseDown}, {-8, 17, KeyMouseDown}, {17, -8, KeyMouseUp},
  };
  for (const Case& c : cases) {
    ScriptedKeySource keys("k");
    ScriptedMouse mouse;
    mouse.Steps.push_back({c.Dx, c.Dy, 0, 0, 0});
    KeyReader reader;
    reader.Keys = &keys;
    reader.Mouse = &mouse;
    InitKeyboard(reader);
    EXPECT_EQ(1, reader.MouseColumnSlack);
    EXPECT_EQ(c.Expected.value_or('k'), GetKey(reader)) << c.Dx << "," << c.Dy;
    EXPECT_EQ(319, mouse.State.X - c.Dx);  // centred at the start of the call
    EXPECT_EQ(103, mouse.State.Y - c.Dy);
  }
}

TEST_F(KeyboardTest, ClickGivesItsCodeAfter200msAndEmptiesThePressCount) {
  // A step holds the x and y movement, the button bits, then the left and right press counts.
  mouse_.Steps.push_back({0, 0, 1, 3, 0});
  KeyReader& reader = Reader("k", true);
  EXPECT_EQ(KeyMouseLeftButton, GetKey(reader));
  EXPECT_EQ(200u, clock_.Milliseconds());
  EXPECT_EQ(0, mouse_.Presses[0]);
  // The first ask returns and clears the three presses; the second finds none and ends the loop.
  EXPECT_EQ(2u, mouse_.PressAsks);  // asked until it answered none

  // Still held: reported again, after another wait.
  EXPECT_EQ(KeyMouseLeftButton, GetKey(reader));
  EXPECT_EQ(400u, clock_.Milliseconds());

  mouse_.Steps.push_back({0, 0, 2, 0, 1});
  EXPECT_EQ(KeyMouseRightButton, GetKey(reader));
  EXPECT_EQ(0, mouse_.Presses[1]);

  // Both button bits together count as no click, so there is no delay either and the waiting key
  // is returned.
  mouse_.Steps.push_back({0, 0, 3, 1, 1});
  const std::uint64_t before = clock_.Milliseconds();
  EXPECT_EQ('k', GetKey(reader));  // both buttons: nothing
  EXPECT_EQ(before, clock_.Milliseconds());
}

TEST_F(KeyboardTest, MovementInTheSamePollBeatsTheButton) {
  mouse_.Steps.push_back({-8, 0, 1, 1, 0});
  KeyReader& reader = Reader("k", true);
  EXPECT_EQ(KeyMouseLeft, GetKey(reader));
  // The movement decides the code, but the click is still handled: its delay passes and its
  // presses are cleared, so it cannot show up later as a stale press.
  EXPECT_EQ(200u, clock_.Milliseconds());
  EXPECT_EQ(0, mouse_.Presses[0]);
}

TEST_F(KeyboardTest, WaitingKeyStaysForTheNextCallWhenTheMouseGivesACode) {
  mouse_.Steps.push_back({0, -8, 0, 0, 0});
  KeyReader& reader = Reader("a", true);
  EXPECT_EQ(KeyMouseUp, GetKey(reader));
  // The mouse is looked at before the keyboard is read, so the key must not be lost.
  EXPECT_EQ(1u, keys_.Remaining());
  EXPECT_EQ('a', GetKey(reader));
}

TEST_F(KeyboardTest, MouseIsAskedOnEveryPollUntilItMoves) {
  for (int i = 0; i < 2; ++i) mouse_.Steps.push_back({});
  mouse_.Steps.push_back({17, 0, 0, 0, 0});
  KeyReader& reader = Reader("k", true);
  int idleCalls = 0;
  reader.IdleHook = [&] { ++idleCalls; };
  // Keeps the key back for longer than the three mouse steps need, so the movement on the third
  // poll comes first.
  keys_.QuietPolls = 10;
  EXPECT_EQ(KeyMouseRight, GetKey(reader));
  EXPECT_EQ(3, idleCalls);
  EXPECT_EQ(2u, keys_.Waits);
}

TEST_F(KeyboardTest, ReadMouseAndPlaceMouseWorkInCellsOf8Pixels) {
  KeyReader& reader = Reader("", true);
  struct Case {
    std::uint16_t Buttons, X, Y;
    std::uint8_t ExpectButtons;
    std::int16_t Column, Row;
  };
  // Pixels are divided by 8, giving cells from 0: 639 is column 79. Only the two low button bits
  // count, so 7 gives 3 and 4 gives 0.
  for (Case c : {Case{0, 0, 0, 0, 0, 0}, Case{1, 7, 8, 1, 0, 1}, Case{2, 639, 199, 2, 79, 24}, Case{3, 8, 15, 3, 1, 1},
                 Case{7, 65535, 65535, 3, 8191, 8191}, Case{4, 16, 16, 0, 2, 2}}) {
    mouse_.State = {c.Buttons, c.X, c.Y};
    // Starting values that no case expects, so an output left unwritten is noticed.
    std::uint8_t buttons = 9;
    std::int16_t column = -1, row = -1;
    ReadMouse(reader, buttons, column, row);
    EXPECT_EQ(c.ExpectButtons, buttons) << c.Buttons;
    EXPECT_EQ(c.Column, column) << c.X;
    EXPECT_EQ(c.Row, row) << c.Y;
  }
  // Placing counts cells from 1, unlike reading, and uses the pixel before the cell's end: 1 * 8 -
  // 1 = 7. For cell 0 the result -1 wraps to 65535.
  PlaceMouse(reader, 1, 1);
  EXPECT_EQ(7, mouse_.State.X);
  EXPECT_EQ(7, mouse_.State.Y);
  PlaceMouse(reader, 0, 0);
  EXPECT_EQ(65535, mouse_.State.X);
  mouse_.Presses = {0, 2};
  EXPECT_FALSE(MouseButtonPressed(reader, 0));
  // Asking clears the count, whatever its size, so two presses answer true once.
  EXPECT_TRUE(MouseButtonPressed(reader, 1));
  EXPECT_FALSE(MouseButtonPressed(reader, 1));
}

}  // namespace
}  // namespace korvalt
