/*
 * Runs scripted keys through EditField and checks the edited string, the key that ended the field,
 * the beeps and the screen. A FieldRig holds the script, the fake screen and the input state whose
 * Settings a test may change, but only before it calls EditField. The rig also takes a screen shot
 * as each key is read, so AtKey[n] shows the effect of the n keys before it, and Shot() shows what
 * is left afterwards. The first test is a table of key rules; the others look at drawing, cursor,
 * placement and settings.
 */
#include "fields/field_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_display.h"
#include "support/field_rig.h"

namespace korvalt {
namespace {

// Has to equal the PadChar that the settings start with, which the last test pins at 250. The cast
// is needed because 250 does not fit where char is signed.
constexpr char kPad = static_cast<char>(250);
constexpr std::uint8_t kFieldAttr = 0x70;  // black on light grey

std::string Pads(std::size_t count) { return std::string(count, kPad); }
// Joins up to four parts into one script; a longer script adds two results together. The parts are
// copied into strings first because two string views cannot be added.
std::string Seq(std::string_view a, std::string_view b = {}, std::string_view c = {}, std::string_view d = {}) {
  return std::string(a) + std::string(b) + std::string(c) + std::string(d);
}

// One run of EditField: the start text, the field and the keys typed, then the text, exit key and
// exact number of beeps that must come out.
struct EditCase {
  const char* Name;
  std::string Value;
  std::uint8_t Width;
  FieldKind Kind;
  // The last key here has to be the one that ends the field, since the loop also checks that no
  // key is left over.
  std::string Script;
  std::string Expected;
  KeyCode ExitKey;
  int Beeps;
  // A plain function pointer, so the lambdas in the table cannot capture anything. Null keeps the
  // settings the rig starts with.
  void (*Tweak)(FieldSettings&) = nullptr;
};

TEST(FieldEditor, KeyTableAndCharacterClasses) {
  // A string and not a view, so that a literal can be put before it with +.
  const std::string enter(Keys::kEnter);
  // The cursor starts after the text, or on the last position when the field is full. So XY typed
  // into a full ABCDE first replaces E, then X, and gives ABCDY. In insert mode a full field
  // refuses more characters without a beep: of ABCDEFG only ABCDE goes in, the cursor stays on E,
  // and Backspace takes the D to its left, which leaves ABCE.
  const EditCase cases[] = {
      {"long value cut, Enter stores the cut text", "ABCDEFGHIJ", 5, FieldKind::Text, enter, "ABCDE", KeyEnter, 0},
      {"Esc keeps the whole long value", "ABCDEFGHIJ", 5, FieldKind::Text, Seq(Keys::kEsc), "ABCDEFGHIJ", KeyEsc, 0},
      {"full field overwrites its last character", "ABCDE", 5, FieldKind::Text, "XY" + enter, "ABCDY", KeyEnter, 0},
      {"width-1 upper-case field takes n as N", "Y", 1, FieldKind::UpperText, "n" + enter, "N", KeyEnter, 0},
      {"Right stops one after the text", "AB", 5, FieldKind::Text, Seq(Keys::kHome, Keys::kRight, Keys::kRight, Keys::kRight) +
           "X" + enter, "ABX", KeyEnter, 0},
      {"Right never passes width", "ABCDE", 5, FieldKind::Text, Seq(Keys::kRight, "X", Keys::kEnter), "ABCDX", KeyEnter, 0},
      {"End on the last position stays", "ABCDE", 5, FieldKind::Text, Seq(Keys::kEnd, "Z", Keys::kEnter), "ABCDZ", KeyEnter, 0},
      {"End goes after the text", "ABC", 5, FieldKind::Text, Seq(Keys::kHome, Keys::kEnd, "D", Keys::kEnter), "ABCD", KeyEnter, 0},
      {"Left stops at position 1", "AB", 5, FieldKind::Text, Seq(Keys::kLeft, Keys::kLeft, Keys::kLeft) + "X" + enter, "XB",
       KeyEnter, 0},
      {"Ins inserts at the cursor", "ABC", 5, FieldKind::Text, Seq(Keys::kHome, Keys::kIns, "XY", Keys::kEnter), "XYABC", KeyEnter,
       0},
      {"insert into a full field does nothing", "ABCDE", 5, FieldKind::Text, Seq(Keys::kHome, Keys::kIns, "X", Keys::kEnter),
       "ABCDE", KeyEnter, 0},
      {"typing on in insert mode keeps a full field, Backspace then takes the 4th", "", 5, FieldKind::Text,
       Seq(Keys::kIns, "ABCDEFG", Keys::kBackspace, Keys::kEnter), "ABCE", KeyEnter, 0},
      {"Backspace deletes left of the cursor", "ABC", 5, FieldKind::Text, Seq(Keys::kBackspace, Keys::kBackspace, Keys::kEnter),
       "A", KeyEnter, 0},
      {"Backspace on position 1 is silent", "ABC", 5, FieldKind::Text, Seq(Keys::kHome, Keys::kBackspace, Keys::kEnter), "ABC",
       KeyEnter, 0},
      {"Del deletes at the cursor", "ABC", 5, FieldKind::Text, Seq(Keys::kHome, Keys::kDel, Keys::kEnter), "BC", KeyEnter, 0},
      {"Del on the last character deletes it", "ABC", 5, FieldKind::Text, Seq(Keys::kLeft, Keys::kDel, Keys::kEnter), "AB",
       KeyEnter, 0},
      {"Del in a full field takes the last character", "ABCDE", 5, FieldKind::Text, Seq(Keys::kDel, Keys::kEnter), "ABCD",
       KeyEnter, 0},
      {"Del after the text is silent", "ABC", 5, FieldKind::Text, Seq(Keys::kDel, Keys::kEnter), "ABC", KeyEnter, 0},
      {"Alt-D clears the field", "ABC", 5, FieldKind::Text, Seq(Keys::kAltD, "Z", Keys::kEnter), "Z", KeyEnter, 0},
      {"mouse left and right move, up and down are ignored", "ABC", 5, FieldKind::Text,
       "\x82\x82\x80\x81\x83Z" + enter, "ABZ", KeyEnter, 0},
      {"mouse buttons, Tab and F1 beep", "A", 5, FieldKind::Text, Seq("\x85\x84", Keys::kTab, Keys::kF1, Keys::kEnter), "A",
       KeyEnter, 4},
      {"text takes + anywhere and punctuation", "", 10, FieldKind::Text, "a+b-c.!~" + enter, "a+b-c.!~", KeyEnter, 0},
      {"control characters beep", "", 5, FieldKind::Text, "\x01\x1F" + enter, "", KeyEnter, 2},
      {"signed takes a sign on position 1 only", "", 5, FieldKind::Signed, "-1-2+" + enter, "-12", KeyEnter, 2},
      {"signed refuses letters and points", "", 5, FieldKind::Signed, "+a.3" + enter, "+3", KeyEnter, 2},
      {"kind 6 is kind 5", "", 5, FieldKind::SignedOther, "-1-.2" + enter, "-12", KeyEnter, 2},
      {"unsigned refuses both signs", "", 5, FieldKind::Unsigned, "+-12" + enter, "12", KeyEnter, 2},
      {"decimal takes one point", "", 6, FieldKind::Decimal, "-1.2.3" + enter, "-1.23", KeyEnter, 1},
      {"letters take space and letters only", "", 6, FieldKind::Letters, "a Y1n!" + enter, "a Yn", KeyEnter, 2},
      {"yes/no ends at once on N", "Y", 1, FieldKind::YesNo, "xn", "N", 'N', 1},
      {"yes/no ignores Ins", "N", 1, FieldKind::YesNo, Seq(Keys::kIns, "y"), "Y", 'Y', 0},
      {"hidden field edits as text", "", 5, FieldKind::Hidden, "pw!" + enter, "pw!", KeyEnter, 0},
      {"Esc beeps when it does not end fields", "AB", 5, FieldKind::Text, Seq(Keys::kEsc, "C", Keys::kEnter), "ABC", KeyEnter, 1,
       [](FieldSettings& s) { s.EscapeEndsField = false; }},
      {"an exit key stores the text", "AB", 5, FieldKind::Unsigned, Seq("1", Keys::kF10), "AB1", 196, 0,
       [](FieldSettings& s) { s.ExitKeys.set(196); }},
      {"Esc in the exit keys ends even when Esc does not", "AB", 5, FieldKind::Text, Seq("C", Keys::kEsc), "AB", KeyEsc,
       0, [](FieldSettings& s) {
         s.EscapeEndsField = false;
         // Turning EscapeEndsField off would by itself make Esc beep and editing go on. As an exit
         // key Esc ends the field again, yet it still brings back AB and drops the typed C, unlike
         // F10 above, which stores what was typed.
         s.ExitKeys.set(KeyEsc);
       }},
      {"first key clears the field", "ABC", 5, FieldKind::Text, "X" + enter, "X", KeyEnter, 0,
       [](FieldSettings& s) { s.ClearOnFirstKey = true; }},
      {"only the very first key clears", "ABC", 5, FieldKind::Text, Seq(Keys::kLeft, "X", Keys::kEnter), "ABX", KeyEnter, 0,
       [](FieldSettings& s) { s.ClearOnFirstKey = true; }},
      {"a yes/no character does not clear", "ABC", 5, FieldKind::UpperText, "y" + enter, "ABCY", KeyEnter, 0,
       [](FieldSettings& s) { s.ClearOnFirstKey = true; }},
      {"cursor at start", "ABC", 5, FieldKind::Text, "X" + enter, "XBC", KeyEnter, 0,
       [](FieldSettings& s) { s.CursorAtStart = true; }},
      {"insert by default", "ABC", 5, FieldKind::Text, "X" + enter, "XABC", KeyEnter, 0,
       [](FieldSettings& s) {
         s.InsertByDefault = true;
         // Needed for the insert to show: with the cursor after the text, X would give ABCX in
         // either mode. From position 1, inserting gives XABC and overwriting XBC.
         s.CursorAtStart = true;
       }},
      {"no beep when beeps are off", "A", 5, FieldKind::Unsigned, "x" + enter, "A", KeyEnter, 0,
       [](FieldSettings& s) { s.BeepEnabled = false; }},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new rig for each row, so that changed settings, exit keys and counted beeps do not carry
    // over to the next.
    FieldRig rig(c.Script);
    if (c.Tweak != nullptr) c.Tweak(rig.input.Settings);
    // EditField changes the string in place and the table is const, so it works on a copy.
    std::string value = c.Value;
    // The field begins at column 10 of row 5. The colours are foreground 0 on background 7, which
    // make the attribute 0x70.
    EditField(rig.input, {{10, 5}, c.Width}, {0, 7}, c.Kind, value);
    EXPECT_EQ(c.Expected, value);
    EXPECT_EQ(c.ExitKey, rig.input.LastExitKey);
    EXPECT_EQ(c.Beeps, rig.Beeps());
    // A key left over means that the field ended too soon. This is also how the yes/no rows prove
    // that no Enter is needed.
    EXPECT_EQ(0u, rig.Keys.Remaining());
  }
}

TEST(FieldEditor, DrawsPadsAndMovesTheCursorWhileEditing) {
  // Six keys: a, b, Backspace, Ins, c and Enter. The shots used below are therefore 0 before any
  // key, 2 after ab, 3 after the Backspace and 4 after Ins.
  FieldRig rig(Seq("ab", Keys::kBackspace, Keys::kIns) + Seq("c", Keys::kEnter));
  ClearScreen(rig.screen);
  // A place outside the field, so that the check at the end can tell a restored cursor from one
  // left behind in the field.
  SetCursorPos(rig.screen, 3, 4);
  SetCursorShape(rig.screen, 0x20, 0);  // hidden before the field
  std::string value;
  EditField(rig.input, {{24, 10}, 20}, {0, 7}, FieldKind::Text, value);

  // An ASSERT, because the lines below index the shots and must not run when there are fewer.
  ASSERT_EQ(6u, rig.AtKey.size());
  const ScreenShot& start = rig.AtKey[0];
  EXPECT_EQ(Pads(20), start.Chars(24, 10, 20));
  EXPECT_TRUE(start.AttrsAre(24, 10, 20, kFieldAttr));
  EXPECT_EQ(24, start.Cursor.Column);
  EXPECT_EQ(10, start.Cursor.Row);
  EXPECT_EQ(6, start.Cursor.StartLine);  // overwrite shape
  EXPECT_EQ("ab" + Pads(18), rig.AtKey[2].Chars(24, 10, 20));
  EXPECT_EQ(26, rig.AtKey[2].Cursor.Column);
  EXPECT_EQ(std::string("a").append(Pads(19)), rig.AtKey[3].Chars(24, 10, 20));
  EXPECT_EQ(25, rig.AtKey[3].Cursor.Column);
  EXPECT_EQ(4, rig.AtKey[4].Cursor.StartLine);  // insert shape after Ins
  EXPECT_EQ(7, rig.AtKey[4].Cursor.EndLine);

  EXPECT_EQ("ac", value);
  const ScreenShot end = rig.Shot();
  EXPECT_EQ("ac" + Pads(18), end.Chars(24, 10, 20));
  EXPECT_EQ(3, end.Cursor.Column);
  EXPECT_EQ(4, end.Cursor.Row);
  // The start line was set to 0x20, and 0x20 & 0x0F is 0, so the shape comes back without the bit
  // that hid the cursor.
  EXPECT_EQ(0, end.Cursor.StartLine);  // restored as read back: low 4 bits
  EXPECT_EQ(0, end.Cursor.EndLine);
  // The field covers columns 24 to 43. The cells on both sides must still hold the spaces from
  // ClearScreen, which shows that the padding stops at the width.
  EXPECT_EQ(' ', end.Chars(23, 10, 1)[0]);
  EXPECT_EQ(' ', end.Chars(44, 10, 1)[0]);
}

TEST(FieldEditor, TheCursorStaysInAFullFieldInInsertMode) {
  FieldRig rig(Seq(Keys::kIns, "ABCDEFG", Keys::kBackspace, "X") + Seq(Keys::kEnter));
  std::string value;
  EditField(rig.input, {{10, 5}, 5}, {0, 7}, FieldKind::Text, value);
  // The cursor moves from column 10 to 14 while A to E go in, then waits there through F and G.
  // Backspace removes D and steps back to 13, and X goes in before E, which gives ABCXE.
  const int columns[] = {10, 10, 11, 12, 13, 14, 14, 14, 14, 13, 14};  // as each key is read
  ASSERT_EQ(std::size(columns), rig.AtKey.size());
  for (std::size_t i = 0; i < rig.AtKey.size(); ++i) EXPECT_EQ(columns[i], rig.AtKey[i].Cursor.Column) << i;
  EXPECT_EQ("ABCXE", rig.AtKey.back().Chars(10, 5, 5));
  EXPECT_EQ("ABCXE", value);
}

TEST(FieldEditor, EscRedrawsTheWholeOldValue) {
  FieldRig rig(Seq("XYZ", Keys::kEsc));
  std::string value = "ABCDEFGHIJKL";
  EditField(rig.input, {{10, 5}, 5}, {0, 7}, FieldKind::Text, value);
  EXPECT_EQ("ABCDE", rig.AtKey[0].Chars(10, 5, 5));
  // The screen was not cleared here, so an untouched cell holds 0. It proves that only five
  // characters were drawn at first.
  EXPECT_EQ(0, rig.AtKey[0].Chars(15, 5, 1)[0]);
  // On Esc the old value is drawn in full, over columns 10 to 21, although the field itself ends
  // at column 14.
  EXPECT_EQ("ABCDEFGHIJKL", rig.Shot().Chars(10, 5, 12));
  EXPECT_TRUE(rig.Shot().AttrsAre(10, 5, 12, kFieldAttr));
}

TEST(FieldEditor, SetUpCorrectsPositions) {
  struct PlaceCase {
    std::uint8_t Column, Row, Width;
    std::uint8_t FieldColumn, FieldRow;
  };
  // A field too far right moves left until it ends on column 80: width 10 at column 75 goes to 71.
  // A column or row off the screen becomes 1. Width 11 at column 70 ends exactly on 80 and stays.
  const PlaceCase cases[] = {
      {75, 5, 10, 71, 5}, {0, 5, 3, 1, 5}, {81, 5, 3, 1, 5}, {70, 0, 11, 70, 1}, {1, 26, 80, 1, 1}, {5, 25, 3, 5, 25},
  };
  for (const PlaceCase& c : cases) {
    // The braces turn the bytes into int, as a std::uint8_t would be printed as a character.
    SCOPED_TRACE(testing::Message() << int{c.Column} << "," << int{c.Row} << " width " << int{c.Width});
    FieldRig rig(Keys::kEnter);
    std::string value = "Q";
    EditField(rig.input, {{c.Column, c.Row}, c.Width}, {0, 7}, FieldKind::Text, value);
    const ScreenShot& start = rig.AtKey[0];
    EXPECT_EQ(std::string("Q").append(Pads(c.Width - 1u)), start.Chars(c.FieldColumn, c.FieldRow, c.Width));
    EXPECT_EQ(c.FieldColumn + 1, start.Cursor.Column);
    EXPECT_EQ(c.FieldRow, start.Cursor.Row);
  }
}

TEST(FieldEditor, HiddenFieldShowsMasks) {
  FieldRig rig(Seq("abc", Keys::kEnter));
  std::string value;
  EditField(rig.input, {{1, 1}, 6}, {0, 7}, FieldKind::Hidden, value);
  EXPECT_EQ("abc", value);
  // Only the screen gets the mask character, one for each character typed; the string keeps the
  // real text.
  EXPECT_EQ(std::string(3, '\x0F') + Pads(3), rig.Shot().Chars(1, 1, 6));
}

TEST(FieldEditor, RightAlignsNumbersWhenLeft) {
  FieldRig rig(Seq("42", Keys::kEnter));
  rig.input.Settings.RightAlignNumbers = true;
  std::string value;
  EditField(rig.input, {{1, 1}, 6}, {0, 7}, FieldKind::Unsigned, value);
  EXPECT_EQ(Pads(4) + "42", rig.Shot().Chars(1, 1, 6));
  // The digits stay at the left while the field is being edited and move to the right edge only
  // when it ends.
  EXPECT_EQ("42" + Pads(4), rig.AtKey[2].Chars(1, 1, 6));

  // The same keys and setting with a kind that is not numeric: the text must stay at the left.
  FieldRig text(Seq("42", Keys::kEnter));
  text.input.Settings.RightAlignNumbers = true;
  std::string typed;
  EditField(text.input, {{1, 1}, 6}, {0, 7}, FieldKind::Hidden, typed);
  EXPECT_EQ(std::string(2, '\x0F') + Pads(4), text.Shot().Chars(1, 1, 6));
}

TEST(FieldEditor, LeftEmptyIsClearedOnEntry) {
  FieldRig rig(Keys::kEnter);
  rig.input.LeftEmpty = true;
  std::string value;
  EditField(rig.input, {{1, 1}, 3}, {0, 7}, FieldKind::Text, value);
  // The value is empty here as well, yet the flag ends up false: EditField resets it, and an empty
  // text field does not set it again.
  EXPECT_FALSE(rig.input.LeftEmpty);
}

TEST(FieldEditor, InitialSettingsFollowTheDisplay) {
  FieldRig colour;
  const FieldSettings& s = colour.input.Settings;
  EXPECT_EQ(250, s.PadChar);
  EXPECT_TRUE(s.EscapeEndsField && s.BeepEnabled && s.EmptyEndsNumber && s.BlankZero);
  EXPECT_FALSE(s.InsertByDefault || s.CursorAtStart || s.RightAlignNumbers || s.ClearOnFirstKey);
  EXPECT_EQ(12, s.MessageColours.Foreground);
  EXPECT_EQ(1u, s.ExitKeys.count());
  // Enter is the only exit key at the start. Esc is not in the set, because EscapeEndsField
  // decides about it.
  EXPECT_TRUE(s.ExitKeys.test(KeyEnter));

  FakeDisplay mono;
  // Has to be set before the rig is built, since the message colours are chosen then.
  mono.Monochrome = true;
  FieldRig rig({}, &mono);
  EXPECT_EQ(15, rig.input.Settings.MessageColours.Foreground);
  EXPECT_EQ(0, rig.input.Settings.MessageColours.Background);
}

}  // namespace
}  // namespace korvalt
