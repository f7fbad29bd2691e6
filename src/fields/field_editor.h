// The field editor: one line of text edited inside a fixed-width field, with insert
// and overwrite mode, cursor keys, character classes by field kind and a beep for
// anything refused. Also the settings every input field shares and the status the
// typed fields read after each edit.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "console/keyboard.h"
#include "console/screen.h"

namespace korvalt {

// What a field accepts (and how it shows): the numbers are the kinds' own codes.
enum class FieldKind : std::uint8_t {
  Text = 1,
  UpperText = 2,
  YesNo = 3,
  Letters = 4,
  Signed = 5,
  SignedOther = 6,  // a kind with no name of its own: as Signed
  Decimal = 7,
  Unsigned = 8,
  Hidden = 11,
};

// Where a field, a prompt or a message starts: a 1-based cell of the screen.
struct ScreenPlace {
  std::uint8_t Column = 1;
  std::uint8_t Row = 1;
};

// Where a field stands and how many cells it takes.
struct FieldSpot {
  ScreenPlace Place;
  std::uint8_t Width = 1;
};

struct ColourPair {
  std::uint8_t Foreground = 0;
  std::uint8_t Background = 0;
};

struct FieldSettings {
  std::uint8_t PadChar = 250;
  bool EscapeEndsField = true;
  bool BeepEnabled = true;
  bool InsertByDefault = false;
  bool CursorAtStart = false;
  bool EmptyEndsNumber = true;
  bool RightAlignNumbers = false;
  bool ClearOnFirstKey = false;
  bool BlankZero = true;
  ColourPair FieldColours{0, 7};
  ColourPair PromptColours{15, 0};
  ColourPair FrameColours{15, 0};
  ColourPair MessageColours{12, 0};
  std::uint8_t MessageRow = 0;
  std::bitset<256> ExitKeys;
};

// The field-input layer: its settings, its status, and the screen and keys it uses.
struct FieldInput {
  Screen* Out = nullptr;
  KeyReader* Keys = nullptr;
  FieldSettings Settings;
  KeyCode LastExitKey = 0;
  bool LeftEmpty = false;
};

// Every setting to its initial value; MessageColours by MonochromeDisplay; ExitKeys {13}.
void InitFieldSettings(FieldInput& input);
// A short tone (the terminal bell) when BeepEnabled.
void ErrorBeep(FieldInput& input);
// Edits value in the field at spot. value changes only when the field is left
// with an exit key other than Esc.
void EditField(FieldInput& input, FieldSpot spot, ColourPair colours, FieldKind kind, std::string& value);

}  // namespace korvalt
