/*
 * Edits one line of text in a working copy, the EditState, and gives it to the caller's string
 * only when the field is left with its text kept. EditField prepares the state and reads a key per
 * turn: exit keys end the loop, others go to HandleKey, which moves, deletes, or passes an
 * accepted character on to TypeCharacter. A changed text is redrawn at once, a move only places
 * the cursor. The cursor stays within the width and at most one past the text, which the index
 * arithmetic relies on.
 */
#include "fields/field_editor.h"

#include <algorithm>

#include "text/strings.h"

namespace korvalt {

namespace {

// The character classes by which a field kind accepts or refuses what is typed.
enum class CharClass { Punctuation, Sign, Point, Digit, Letter, YesNo };

// One EditField call: the field's place, its working text and its modes.
struct EditState {
  std::uint8_t Column = 1;
  std::uint8_t Row = 1;
  std::uint8_t Width = 1;
  TextAttr Attr = 0;
  FieldKind Kind = FieldKind::Text;
  std::string Text;
  std::uint8_t Cursor = 1;  // 1-based position in the text, 1..Width
  bool Insert = false;
  bool Hidden = false;
  bool Done = false;
  // Dropped after one key of any sort, so an arrow pressed first already saves the old text from
  // ClearOnFirstKey.
  bool FirstKey = true;
};

// Shown once per character of a hidden field, so the length of the entry stays visible.
constexpr char kMaskChar = 15;

bool IsPrintable(KeyCode key) { return key >= 32 && key <= 126; }

// Y and N are tested before the letters, or they would never get a class of their own. Lower-case
// y and n count as letters; a yes/no field still takes them because EditField upper-cases the key
// first.
CharClass ClassOf(KeyCode key) {
  if (key == 'N' || key == 'Y') return CharClass::YesNo;
  if (key == ' ' || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z')) return CharClass::Letter;
  if (key >= '0' && key <= '9') return CharClass::Digit;
  if (key == '+' || key == '-') return CharClass::Sign;
  if (key == '.') return CharClass::Point;
  return CharClass::Punctuation;
}

// Hidden needs no case here, since SetUpField has turned it into Text. A sign passes in a number
// field only with the cursor on the first cell, and a point only while the text has none.
bool Accepts(const EditState& field, CharClass cls) {
  const FieldKind kind = field.Kind;
  const bool anyText = kind == FieldKind::Text || kind == FieldKind::UpperText;
  const bool signedNumber = kind == FieldKind::Signed || kind == FieldKind::SignedOther || kind == FieldKind::Decimal;
  switch (cls) {
    case CharClass::Punctuation:
      return anyText;
    case CharClass::Sign:
      return anyText || (signedNumber && field.Cursor == 1);
    case CharClass::Point:
      return anyText || (kind == FieldKind::Decimal && field.Text.find('.') == std::string::npos);
    case CharClass::Digit:
      return anyText || signedNumber || kind == FieldKind::Unsigned;
    case CharClass::Letter:
      return anyText || kind == FieldKind::Letters;
    case CharClass::YesNo:
      return anyText || kind == FieldKind::YesNo || kind == FieldKind::Letters;
  }
  return false;
}

KeyCode UpperKey(KeyCode key) { return key >= 'a' && key <= 'z' ? static_cast<KeyCode>(key - 'a' + 'A') : key; }

// The text as the field shows it: masked when hidden, padded to the width.
std::string ShownText(const FieldInput& input, std::string_view text, bool hidden, std::uint8_t width) {
  std::string shown = hidden ? std::string(text.size(), kMaskChar) : std::string(text);
  // The padding also overwrites what a longer text left behind: after "abc" becomes "ab", the
  // third cell gets PadChar.
  if (shown.size() < width) shown.append(width - shown.size(), static_cast<char>(input.Settings.PadChar));
  return shown;
}

void PlaceCursor(FieldInput& input, const EditState& field) {
  SetCursorPos(*input.Out, static_cast<std::uint8_t>(field.Column + field.Cursor - 1), field.Row);
}

void DrawField(FieldInput& input, const EditState& field) {
  PutString(*input.Out, field.Column, field.Row, field.Attr, ShownText(input, field.Text, field.Hidden, field.Width));
  PlaceCursor(input, field);
}

void ShowMode(FieldInput& input, bool insert) {
  if (insert) {
    InsertCursor(*input.Out);
  } else {
    OverwriteCursor(*input.Out);
  }
}

// Expects a width already limited to 1..80, as EditField does. Neither the caller's value nor the
// screen is touched here.
EditState SetUpField(const FieldInput& input, ScreenPlace place, std::uint8_t width, TextAttr attr, FieldKind kind,
                     const std::string& value) {
  std::uint8_t column = place.Column;
  EditState field;
  field.Width = width;
  field.Attr = attr;
  field.Text = value.substr(0, width);
  if (column < 1 || column > kScreenColumns) column = 1;
  // Moves the field left until it ends on the last column: column 75 with width 10 would reach 84,
  // so it starts at 71.
  if (column + width - 1 > kScreenColumns) column = static_cast<std::uint8_t>(kScreenColumns + 1 - width);
  field.Column = column;
  field.Row = place.Row >= 1 && place.Row <= input.Out->ScreenRows ? place.Row : 1;
  if (input.Settings.CursorAtStart) {
    field.Cursor = 1;
  } else {
    // Just behind the text, or on the last cell when the text fills the field: 3 characters in a
    // width of 10 give 4, 10 give 10.
    field.Cursor = field.Text.size() < width ? static_cast<std::uint8_t>(field.Text.size() + 1) : width;
  }
  field.Insert = input.Settings.InsertByDefault;
  field.Hidden = kind == FieldKind::Hidden;
  // Hidden lives on as the flag alone, so that the checks by kind treat the field as plain text.
  field.Kind = field.Hidden ? FieldKind::Text : kind;
  return field;
}

void ClearText(FieldInput& input, EditState& field) {
  field.Text.clear();
  field.Cursor = 1;
  DrawField(input, field);
}

void Finish(EditState& field, std::string& value, bool keepText) {
  field.Done = true;
  if (keepText) value = field.Text;
}

void TypeCharacter(FieldInput& input, EditState& field, KeyCode key, CharClass cls, std::string& value) {
  if (input.Settings.ClearOnFirstKey && field.FirstKey && cls != CharClass::YesNo) ClearText(input, field);
  // Taken after the possible ClearText, which moves the cursor back to 1.
  const std::size_t at = field.Cursor - 1;
  const char c = static_cast<char>(key);
  if (field.Insert) {
    // With the field full, an inserted character is dropped without a beep.
    if (field.Text.size() < field.Width) {
      field.Text.insert(at, 1, c);
      if (field.Cursor < field.Width) ++field.Cursor;
    }
  } else {
    if (at < field.Text.size()) {
      field.Text[at] = c;
    } else {
      // The cursor is then exactly one past the text, so appending puts the character in its cell.
      field.Text.push_back(c);
    }
    if (field.Cursor < field.Width) ++field.Cursor;
  }
  DrawField(input, field);
  // A yes/no field ends on its first accepted key, without Enter; that key becomes LastExitKey.
  if (field.Kind == FieldKind::YesNo) Finish(field, value, true);
}

// Sees only keys that are not in ExitKeys, so the Enter and Esc cases count when the caller has
// left those out of the set.
void HandleKey(FieldInput& input, EditState& field, KeyCode key, std::string& value) {
  switch (key) {
    case KeyBackspace:
      if (field.Cursor > 1) {
        --field.Cursor;
        // The cursor has already stepped left, so this removes the character before its old place:
        // "abc" with the cursor at 4 becomes "ab" with the cursor at 3.
        if (field.Cursor <= field.Text.size()) field.Text.erase(field.Cursor - 1, 1);
        DrawField(input, field);
      }
      return;
    case KeyEnter:
      Finish(field, value, true);
      return;
    case KeyEsc:
      if (input.Settings.EscapeEndsField) {
        Finish(field, value, false);
      } else {
        ErrorBeep(input);
      }
      return;
    case KeyLeft:
    case KeyMouseLeft:
      if (field.Cursor > 1) --field.Cursor;
      PlaceCursor(input, field);
      return;
    case KeyRight:
    case KeyMouseRight:
      // The second test stops the cursor one past the text, so no gap can arise in it.
      if (field.Cursor < field.Width && field.Cursor <= field.Text.size()) ++field.Cursor;
      PlaceCursor(input, field);
      return;
    case KeyHome:
      field.Cursor = 1;
      PlaceCursor(input, field);
      return;
    case KeyEnd:
      if (field.Cursor < field.Width) {
        field.Cursor = field.Text.size() < field.Width ? static_cast<std::uint8_t>(field.Text.size() + 1) : field.Width;
      }
      PlaceCursor(input, field);
      return;
    case KeyIns:
      if (field.Kind != FieldKind::YesNo) {
        field.Insert = !field.Insert;
        ShowMode(input, field.Insert);
      }
      return;
    case KeyDel:
      if (field.Cursor <= field.Text.size()) {
        field.Text.erase(field.Cursor - 1, 1);
        DrawField(input, field);
      }
      return;
    case KeyAltD:
      ClearText(input, field);
      return;
    // Swallowed here so that they do not reach the beep below.
    case KeyMouseUp:
    case KeyMouseDown:
      return;
    default:
      break;
  }
  // The printable test comes first because ClassOf would call a control code punctuation, which
  // text fields accept.
  if (IsPrintable(key) && Accepts(field, ClassOf(key))) {
    TypeCharacter(input, field, key, ClassOf(key), value);
  } else {
    ErrorBeep(input);
  }
}

// The value as the field shows it once left: right-aligned for number kinds when
// asked for, otherwise as while editing (an over-long value is written whole).
void DrawFinalValue(FieldInput& input, const EditState& field, const std::string& value) {
  // Relies on the numeric order of FieldKind: Signed to Unsigned are 5 to 8 and the text kinds lie
  // below. Hidden, 11, cannot get here as a kind.
  if (input.Settings.RightAlignNumbers && field.Kind >= FieldKind::Signed && value.size() <= field.Width) {
    PutString(*input.Out, field.Column, field.Row, field.Attr,
              AlignRight(value, field.Width, static_cast<char>(input.Settings.PadChar)));
    return;
  }
  PutString(*input.Out, field.Column, field.Row, field.Attr, ShownText(input, value, field.Hidden, field.Width));
}

}  // namespace

void InitFieldSettings(FieldInput& input) {
  input.Settings = FieldSettings{};
  // Without a screen the default message colours stay; Out and Keys themselves are left as they
  // are.
  if (input.Out != nullptr && input.Out->Video.MonochromeDisplay) input.Settings.MessageColours = {15, 0};
  input.Settings.ExitKeys.set(KeyEnter);
  input.LastExitKey = 0;
  input.LeftEmpty = false;
}

void ErrorBeep(FieldInput& input) {
  if (input.Settings.BeepEnabled) Beep(*input.Out);
}

void EditField(FieldInput& input, FieldSpot spot, ColourPair colours, FieldKind kind, std::string& value) {
  const std::uint8_t width = std::clamp<std::uint8_t>(spot.Width, 1, kScreenColumns);
  EditState field = SetUpField(input, spot.Place, width, MakeAttr(colours.Foreground, colours.Background), kind, value);
  input.LeftEmpty = false;
  CursorState saved;
  // Must come before ShowMode and DrawField, which change the shape and position restored at the
  // end.
  GetCursor(*input.Out, saved.Column, saved.Row, saved.StartLine, saved.EndLine);
  ShowMode(input, field.Insert);
  DrawField(input, field);

  KeyCode key = 0;
  while (!field.Done) {
    key = GetKey(*input.Keys);
    // Done before the exit-key test, so in these kinds a letter can match ExitKeys only in upper
    // case.
    if (field.Kind == FieldKind::UpperText || field.Kind == FieldKind::YesNo) key = UpperKey(key);
    // Exit keys go before editing: an arrow or a printable character in the set ends the field
    // instead of acting in it.
    if (input.Settings.ExitKeys.test(key)) {
      Finish(field, value, key != KeyEsc);
    } else {
      HandleKey(input, field, key, value);
    }
    field.FirstKey = false;
  }

  input.LastExitKey = key;
  // Draws the caller's value, not the working text, so leaving with Esc brings the old value back
  // on the screen.
  DrawFinalValue(input, field, value);
  SetCursorPos(*input.Out, saved.Column, saved.Row);
  SetCursorShape(*input.Out, saved.StartLine, saved.EndLine);
}

}  // namespace korvalt
